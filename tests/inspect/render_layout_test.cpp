// layoutText against the inspector: the --render picture holds exactly the
// glyphs layoutText places, and an engine laying the text out from the
// BMFont export (advances, offsets, kerning, lineHeight) puts every glyph
// where layoutText does; with and without the facts of --config.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "exports/bmfont.hpp"
#include "glyphkiln/glyphkiln.hpp"
#include "reader/atlas_fixture.hpp"

namespace {

using reader_test::runInspect;

const std::string kSans = reader_test::kOutlineFont;  // kerns with GPOS and a kern table
const std::string kGposOnly = "/usr/share/fonts/truetype/quicksand/Quicksand-Regular.ttf";
const std::string kItalic = "/usr/share/fonts/truetype/liberation/LiberationSerif-Italic.ttf";

// The picture layoutText describes: each glyph's bitmap copied to its
// place, overlapping ink keeping the larger coverage.
reader_test::DecodedPng picture(const glyphkiln::Atlas& atlas, const glyphkiln::TextLayout& layout) {
    reader_test::DecodedPng out;
    out.width = static_cast<std::uint32_t>(layout.width);
    out.height = static_cast<std::uint32_t>(layout.height);
    out.pixels.assign(std::size_t{out.width} * out.height, 0);
    for (const glyphkiln::PlacedGlyph& g : layout.glyphs) {
        for (std::uint32_t r = 0; r < g.height; ++r) {
            for (std::uint32_t c = 0; c < g.width; ++c) {
                std::uint8_t& p = out.pixels[(std::size_t(g.y) + r) * out.width + std::size_t(g.x) + c];
                p = std::max(p, atlas.image.at(g.atlasX + c, g.atlasY + r));
            }
        }
    }
    return out;
}

// What a BMFont reader takes from a .fnt file.
struct Fnt {
    std::map<std::string, long> common;
    std::map<unsigned, std::map<std::string, long>> chars;
    std::map<std::pair<unsigned, unsigned>, long> kernings;
};

std::map<std::string, long> numbers(std::istringstream& line) {
    std::map<std::string, long> values;
    std::string field;
    while (line >> field) {
        const std::size_t equals = field.find('=');
        if (equals == std::string::npos || field[equals + 1] == '"') continue;
        values[field.substr(0, equals)] = std::stol(field.substr(equals + 1));
    }
    return values;
}

Fnt readFnt(const std::string& path) {
    Fnt fnt;
    std::istringstream text(support_test::readBytes(path));
    std::string line;
    while (std::getline(text, line)) {
        std::istringstream fields(line);
        std::string tag;
        fields >> tag;
        if (tag == "common") {
            fnt.common = numbers(fields);
        } else if (tag == "char") {
            std::map<std::string, long> values = numbers(fields);
            fnt.chars[static_cast<unsigned>(values.at("id"))] = values;
        } else if (tag == "kerning") {
            const std::map<std::string, long> values = numbers(fields);
            fnt.kernings[{static_cast<unsigned>(values.at("first")), static_cast<unsigned>(values.at("second"))}] =
                values.at("amount");
        }
    }
    return fnt;
}

struct EnginePlacement {
    unsigned character;
    long x, y;  // from the pen origin of line 0 and the top of line 0 (baseline - base)
    bool operator==(const EnginePlacement& o) const { return character == o.character && x == o.x && y == o.y; }
};

std::ostream& operator<<(std::ostream& out, const EnginePlacement& p) {
    return out << "{" << p.character << " at " << p.x << "," << p.y << "}";
}

// `text` laid out as engines lay out BMFont text: the pen moves by the
// kerning of the pair before a character and its xadvance after it; the
// quad goes at pen + xoffset, line top + yoffset; each line lineHeight
// below the one before. Only glyphs with pixels are listed.
std::vector<EnginePlacement> engineLayout(const Fnt& fnt, const std::string& text) {
    std::vector<EnginePlacement> out;
    long pen = 0, top = 0;
    int previous = -1;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            pen = 0, previous = -1, top += fnt.common.at("lineHeight");
            continue;
        }
        const std::map<std::string, long>& glyph = fnt.chars.at(c);
        if (previous >= 0) {
            const auto kerning = fnt.kernings.find({static_cast<unsigned>(previous), c});
            if (kerning != fnt.kernings.end()) pen += kerning->second;
        }
        if (glyph.at("width") != 0 && glyph.at("height") != 0) {
            out.push_back({c, pen + glyph.at("xoffset"), top + glyph.at("yoffset")});
        }
        pen += glyph.at("xadvance");
        previous = c;
    }
    return out;
}

struct Case {
    std::string set, text;
    bool config;
};

TEST(RenderLayout, RenderDrawsAndTheBmfontExportPlacesWhatLayoutTextLaysOut) {
    const support_test::ScratchDir dir;
    const std::string config =
        kSans + " 20\n" + kGposOnly + " 28 AVATAR To Wa\n" + kItalic + " 30 Tofu fjord, jiffy\n";
    const std::string descriptor = reader_test::buildAtlas(dir, config, false);
    const std::string configPath = (dir.path() / "atlas.txt").string();
    const std::vector<Case> cases = {
        // Kerning pairs (AV, To, Wa) on one line and on several.
        {"DejaVu SansBook20", "AVATAR To Wa", false},
        {"DejaVu SansBook20", "AVATAR To Wa", true},
        {"DejaVu SansBook20", "To\nAV\n\nWaj,", true},
        {"DejaVu SansBook20", "To\nAV\n\nWaj,", false},
        {"QuicksandRegular28", "AVATAR\nTo Wa", true},
        {"QuicksandRegular28", "Wa\nTo", false},
        // Negative left bearings and ink over the neighbours' rectangles.
        {"Liberation SerifItalic30", "fjord, jiffy\nTofu", true},
        {"Liberation SerifItalic30", "\nfjord\n", false},
    };
    glyphkiln::Atlas plain = glyphkiln::loadAtlas(descriptor);
    glyphkiln::Atlas kerned = plain;
    glyphkiln::addFontFactsFromConfiguration(kerned, configPath);
    const std::vector<std::string> fntNames = bmfontFileNames(plain.sets);
    const std::string plainExport = (dir.path() / "plain").string(), kernedExport = (dir.path() / "kerned").string();
    ASSERT_EQ(runInspect({descriptor, "--bmfont", plainExport}).status, 0);
    ASSERT_EQ(runInspect({descriptor, "--config", configPath, "--bmfont", kernedExport}).status, 0);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.set + (c.config ? " with --config: " : ": ") + c.text);
        const glyphkiln::Atlas& atlas = c.config ? kerned : plain;
        const glyphkiln::TextLayout layout = glyphkiln::layoutText(atlas, c.set, c.text);
        ASSERT_TRUE(layout.missing.empty());

        const std::string png = (dir.path() / ("render" + std::to_string(i) + ".png")).string();
        std::vector<std::string> args = {descriptor, "--render", c.text, "--set", c.set, "--png", png};
        if (c.config) args.insert(args.end(), {"--config", configPath});
        const e2e::Result run = runInspect(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const reader_test::DecodedPng rendered = reader_test::decodePng(png);
        const reader_test::DecodedPng expected = picture(atlas, layout);
        ASSERT_EQ(rendered.width, expected.width);
        ASSERT_EQ(rendered.height, expected.height);
        EXPECT_EQ(rendered.pixels, expected.pixels);
        EXPECT_NE(run.out.find(" in " + c.set + ", " + std::to_string(layout.width) + "x" +
                               std::to_string(layout.height) + " pixels\n"),
                  std::string::npos)
            << run.out;

        const std::size_t set = static_cast<std::size_t>(atlas.findSet(c.set) - atlas.sets.data());
        const Fnt fnt = readFnt((std::filesystem::path(c.config ? kernedExport : plainExport) / fntNames[set]).string());
        EXPECT_EQ(fnt.common.at("lineHeight"), layout.lineHeight);
        const long base = fnt.common.at("base");
        std::vector<EnginePlacement> laidOut;
        for (const glyphkiln::PlacedGlyph& g : layout.glyphs) {
            laidOut.push_back({g.character, long{g.x} - layout.originX, long{g.y} - layout.baseline + base});
        }
        EXPECT_EQ(engineLayout(fnt, c.text), laidOut);
    }
}

}  // namespace
