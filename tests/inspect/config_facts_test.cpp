// The inspector's --config: kerning against HarfBuzz shaping every pair
// alone, line metrics and missing characters against FreeType, the kerned
// two-line render against glyphs straight from FreeType, and the
// configurations it refuses before writing anything.
#include <gtest/gtest.h>

#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bmfont.hpp"
#include "font_facts.hpp"
#include "glyphkiln/atlas_reader.hpp"
#include "pair_kerning.hpp"
#include "previews.hpp"
#include "reader/atlas_fixture.hpp"

namespace {

using reader_test::runInspect;

const std::string kBothTables = reader_test::kOutlineFont;  // DejaVu Sans: GPOS kern and a kern table
const std::string kGposOnly = "/usr/share/fonts/truetype/quicksand/Quicksand-Regular.ttf";

std::string readWhole(const std::string& path) { return support_test::readBytes(path); }

// HarfBuzz on one font file, shaping each pair alone: the reference the
// inspector's faster way must agree with.
class PairShaper {
public:
    explicit PairShaper(const std::string& path)
        : blob(hb_blob_create_from_file(path.c_str())), face(hb_face_create(blob, 0)), font(hb_font_create(face)),
          buffer(hb_buffer_create()) {}
    ~PairShaper() {
        hb_buffer_destroy(buffer);
        hb_font_destroy(font);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }
    PairShaper(const PairShaper&) = delete;
    PairShaper& operator=(const PairShaper&) = delete;

    bool hasKernTable() const {
        hb_blob_t* kern = hb_face_reference_table(face, HB_TAG('k', 'e', 'r', 'n'));
        const bool has = hb_blob_get_length(kern) > 0;
        hb_blob_destroy(kern);
        return has;
    }
    bool hasGposKern() const {
        unsigned index = 0;
        return hb_ot_layout_language_find_feature(face, HB_OT_TAG_GPOS, 0, HB_OT_LAYOUT_DEFAULT_LANGUAGE_INDEX,
                                                  HB_TAG('k', 'e', 'r', 'n'), &index) != 0;
    }

    // Where the second character is drawn relative to the first, kern on
    // less kern off, in 26.6, rounded half up to whole pixels.
    int pixels(std::uint8_t first, std::uint8_t second, unsigned size) {
        hb_font_set_scale(font, static_cast<int>(size * 64), static_cast<int>(size * 64));
        const double shift = double(place(first, second, true) - place(first, second, false));
        return static_cast<int>(std::floor((shift + 32.0) / 64.0));
    }

private:
    long place(std::uint8_t first, std::uint8_t second, bool kern) {
        const std::uint8_t text[2] = {first, second};
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_latin1(buffer, text, 2, 0, 2);
        hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer, HB_SCRIPT_LATIN);
        std::vector<hb_feature_t> features;
        for (const char* f : {"liga=0", "clig=0", "dlig=0", "calt=0", "rlig=0", "rclt=0"}) {
            hb_feature_t feature;
            hb_feature_from_string(f, -1, &feature);
            features.push_back(feature);
        }
        hb_feature_t kernFeature;
        hb_feature_from_string(kern ? "kern=1" : "kern=0", -1, &kernFeature);
        features.push_back(kernFeature);
        hb_shape(font, buffer, features.data(), static_cast<unsigned>(features.size()));
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
        long firstAdvance = 0, secondOffset = 0, secondAdvance = 0;
        bool secondSeen = false;
        for (unsigned j = 0; j < count; ++j) {
            if (info[j].cluster == 0) {
                firstAdvance += pos[j].x_advance;
            } else {
                if (!secondSeen) secondOffset = pos[j].x_offset;
                secondSeen = true;
                secondAdvance += pos[j].x_advance;
            }
        }
        const long firstOffset = count > 0 && info[0].cluster == 0 ? pos[0].x_offset : 0;
        return firstAdvance - firstOffset + (secondSeen ? secondOffset : secondAdvance);
    }

    hb_blob_t* blob;
    hb_face_t* face;
    hb_font_t* font;
    hb_buffer_t* buffer;
};

std::vector<std::uint8_t> allBytes() {
    std::vector<std::uint8_t> all;
    for (int c = 0; c < 256; ++c) all.push_back(static_cast<std::uint8_t>(c));
    return all;
}

std::vector<std::uint8_t> printable() {
    std::vector<std::uint8_t> chars;
    for (int c = 32; c < 127; ++c) chars.push_back(static_cast<std::uint8_t>(c));
    return chars;
}

TEST(Kerning, EveryPairAgreesWithHarfBuzzShapingThePairAlone) {
    struct Case {
        std::string font;
        bool kernTable;
        std::vector<unsigned> sizes;
        std::vector<std::uint8_t> characters;
    };
    const std::vector<Case> cases = {
        // Every byte: controls, the soft hyphen (skipped by pair positioning,
        // so shaped alone), characters the font lacks.
        {kBothTables, true, {16}, allBytes()},
        {kBothTables, true, {7, 9, 20, 32, 57}, printable()},
        {kGposOnly, false, {28}, allBytes()},
        {kGposOnly, false, {8, 13, 40}, printable()},
    };
    for (const Case& c : cases) {
        PairShaper reference(c.font);
        // The premise: which tables the font kerns with.
        ASSERT_EQ(reference.hasKernTable(), c.kernTable) << c.font;
        ASSERT_TRUE(reference.hasGposKern()) << c.font;

        const std::string bytes = readWhole(c.font);
        PairKerning kerning(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        for (const unsigned size : c.sizes) {
            SCOPED_TRACE(c.font + " at " + std::to_string(size) + ", " + std::to_string(c.characters.size()) +
                         " characters");
            std::vector<KerningPair> expected;
            for (const std::uint8_t a : c.characters) {
                for (const std::uint8_t b : c.characters) {
                    const int amount = reference.pixels(a, b, size);
                    if (amount != 0) expected.push_back({a, b, amount});
                }
            }
            const std::vector<KerningPair> found = kerning.pairs(c.characters, size);
            ASSERT_EQ(found.size(), expected.size());
            for (std::size_t i = 0; i < found.size(); ++i) {
                ASSERT_EQ(found[i], expected[i]) << "pair " << int(expected[i].first) << " " << int(expected[i].second)
                                                 << ": " << found[i].amount << " where " << expected[i].amount;
            }
            // Not a vacuous agreement: the well-known pairs kern closer.
            if (size >= 13) {
                for (const char* pair : {"AV", "To"}) {
                    EXPECT_LT(kerningBetween(found, static_cast<std::uint8_t>(pair[0]),
                                             static_cast<std::uint8_t>(pair[1])), 0) << pair;
                }
            }
        }
    }
}

TEST(Kerning, RoundsHalfUpAsFreeTypeRoundsAdvances) {
    const std::vector<std::pair<std::int64_t, std::int32_t>> cases = {
        {0, 0}, {31, 0}, {32, 1}, {95, 1}, {96, 2}, {-31, 0}, {-32, 0}, {-33, -1}, {-96, -1}, {-97, -2}, {-640, -10}};
    for (const auto& [value, pixels] : cases) EXPECT_EQ(roundedPixels(value), pixels) << value;
}

// A two-font atlas, with Latin-1 characters the GPOS-only font lacks.
struct TwoFontAtlas {
    support_test::ScratchDir dir;
    std::string config = kBothTables + " 20\n" + kGposOnly + " 28 AVATAR To Wa\x01\x7F\xE6\n" + kBothTables + " 11\n";
    std::string descriptor = reader_test::buildAtlas(dir, config, false);
};

TEST(FontFacts, LineMetricsAndMissingCharactersAreFreeTypesPerSet) {
    const TwoFontAtlas made;
    const glyphkiln::Atlas atlas = glyphkiln::loadAtlas(made.descriptor);
    const std::vector<FontFacts> facts = readFontFacts(atlas, (made.dir.path() / "atlas.txt").string());
    ASSERT_EQ(facts.size(), 3u);
    // Set order: DejaVu Sans 11, 20, then Quicksand (path order, then size).
    const std::vector<std::pair<std::string, unsigned>> sets = {{kBothTables, 11}, {kBothTables, 20}, {kGposOnly, 28}};
    for (std::size_t s = 0; s < sets.size(); ++s) {
        SCOPED_TRACE(atlas.sets[s].name);
        FT_Library library;
        FT_Face face;
        ASSERT_EQ(FT_Init_FreeType(&library), 0);
        ASSERT_EQ(FT_New_Face(library, sets[s].first.c_str(), 0, &face), 0);
        ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, sets[s].second), 0);
        EXPECT_EQ(facts[s].metrics.ascender, face->size->metrics.ascender / 64);
        EXPECT_EQ(facts[s].metrics.descender, std::floor(face->size->metrics.descender / 64.0));
        EXPECT_EQ(facts[s].metrics.lineHeight, face->size->metrics.height / 64);
        std::vector<std::uint8_t> missing;
        for (const glyphkiln::Glyph& g : atlas.sets[s].glyphs) {
            if (FT_Get_Char_Index(face, g.character) == 0) missing.push_back(g.character);
        }
        std::sort(missing.begin(), missing.end());
        EXPECT_EQ(facts[s].missing, missing);
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    EXPECT_EQ(facts[1].metrics.lineHeight, 23);  // DejaVu Sans 20: the font's, whatever the glyphs
    EXPECT_EQ(facts[2].missing, std::vector<std::uint8_t>({1, 127}));  // Quicksand has no control characters
    // The summary names them as characters and codes; a report, not a failure.
    const e2e::Result summary = runInspect({made.descriptor, "--config", (made.dir.path() / "atlas.txt").string()});
    EXPECT_EQ(summary.status, 0) << summary.err;
    EXPECT_NE(summary.out.find("font: ascender " + std::to_string(facts[1].metrics.ascender)), std::string::npos);
    std::string names;
    for (const std::uint8_t c : facts[2].missing) names += " " + describeCharacter(c);
    EXPECT_NE(summary.out.find("the font has no glyph for " + std::to_string(facts[2].missing.size()) +
                               " of its characters (the atlas holds its placeholder):" + names + "\n"),
              std::string::npos)
        << summary.out;
    EXPECT_EQ(describeCharacter(0xC6), "\xC3\x86 (198)");
    EXPECT_EQ(describeCharacter(9), "(9)");
}

TEST(FontFacts, ExportsCarryTheMetricsKerningAndMissingOnlyWithConfig) {
    const TwoFontAtlas made;
    const std::string config = (made.dir.path() / "atlas.txt").string();
    const glyphkiln::Atlas atlas = glyphkiln::loadAtlas(made.descriptor);
    const std::vector<FontFacts> facts = readFontFacts(atlas, config);

    const std::string out = (made.dir.path() / "bm").string();
    ASSERT_EQ(runInspect({made.descriptor, "--config", config, "--bmfont", out}).status, 0);
    const std::vector<std::string> names = bmfontFileNames(atlas.sets);
    for (std::size_t s = 0; s < atlas.sets.size(); ++s) {
        const std::string fnt = readWhole((std::filesystem::path(out) / names[s]).string());
        EXPECT_NE(fnt.find("common lineHeight=" + std::to_string(facts[s].metrics.lineHeight) +
                           " base=" + std::to_string(facts[s].metrics.ascender) + " "),
                  std::string::npos);
        std::string kernings = "\nkernings count=" + std::to_string(facts[s].kerning.size()) + "\n";
        for (const KerningPair& p : facts[s].kerning) {
            kernings += "kerning first=" + std::to_string(p.first) + " second=" + std::to_string(p.second) +
                        " amount=" + std::to_string(p.amount) + "\n";
        }
        // After the characters, at the end.
        ASSERT_GE(fnt.size(), kernings.size());
        EXPECT_EQ(fnt.substr(fnt.size() - kernings.size()), kernings);
        EXPECT_GT(facts[s].kerning.size(), 5u);
        // yoffset is base - top.
        const glyphkiln::Glyph& a = *atlas.sets[s].find('A');
        EXPECT_NE(fnt.find("char id=65 x=" + std::to_string(a.x) + " y=" + std::to_string(a.y)), std::string::npos);
        EXPECT_NE(fnt.find(" yoffset=" + std::to_string(facts[s].metrics.ascender - a.top) + " xadvance=" +
                           std::to_string(a.advance) + " page=0"),
                  std::string::npos);
    }
    const e2e::Result json = runInspect({made.descriptor, "--config", config, "--json"});
    ASSERT_EQ(json.status, 0);
    const FontFacts& q = facts[2];
    std::string kerning;
    for (const KerningPair& p : q.kerning) {
        kerning += std::string(kerning.empty() ? "" : ",") + "{\"first\":" + std::to_string(p.first) +
                   ",\"second\":" + std::to_string(p.second) + ",\"amount\":" + std::to_string(p.amount) + "}";
    }
    std::string missing;
    for (const std::uint8_t c : q.missing) missing += (missing.empty() ? "" : ",") + std::to_string(c);
    EXPECT_NE(json.out.find("{\"name\":\"QuicksandRegular28\",\"metrics\":{\"ascender\":" +
                            std::to_string(q.metrics.ascender) + ",\"descender\":" +
                            std::to_string(q.metrics.descender) + ",\"lineHeight\":" +
                            std::to_string(q.metrics.lineHeight) + "},\"kerning\":[" + kerning +
                            "],\"missing\":[" + missing + "],\"glyphs\":["),
              std::string::npos)
        << json.out.substr(0, 2000);

    // Without --config: nothing of it.
    const std::string plain = (made.dir.path() / "plain").string();
    ASSERT_EQ(runInspect({made.descriptor, "--bmfont", plain}).status, 0);
    for (const std::string& name : names) {
        EXPECT_EQ(readWhole((std::filesystem::path(plain) / name).string()).find("kerning"), std::string::npos);
    }
    const e2e::Result plainJson = runInspect({made.descriptor, "--json"});
    EXPECT_EQ(plainJson.out.find("\"metrics\""), std::string::npos);
    EXPECT_EQ(runInspect({made.descriptor}).out.find("font: "), std::string::npos);
}

// `text` composed straight from FreeType's glyphs, kerned by HarfBuzz pair
// by pair, each line a FreeType line height below the one before; the
// image from line 0's ascender to the last line's descender.
reader_test::DecodedPng composeKerned(const std::string& font, unsigned size, const std::string& text) {
    const reader_test::FtFace face(font, size);
    PairShaper shaper(font);
    FT_Library library;
    FT_Face metricsFace;
    FT_Init_FreeType(&library);
    FT_New_Face(library, font.c_str(), 0, &metricsFace);
    FT_Set_Pixel_Sizes(metricsFace, 0, size);
    const long ascender = metricsFace->size->metrics.ascender >> 6;
    const long descender = metricsFace->size->metrics.descender >> 6;
    const long height = metricsFace->size->metrics.height >> 6;
    FT_Done_Face(metricsFace);
    FT_Done_FreeType(library);

    struct Placed {
        reader_test::FtGlyph glyph;
        long x, y;
    };
    std::vector<Placed> placed;
    long pen = 0, line = 0, minX = 0, maxX = 0, minY = -ascender, maxY = 0;
    int previous = -1;
    for (const char ch : text) {
        const auto c = static_cast<std::uint8_t>(ch);
        if (ch == '\n') {
            maxX = std::max(maxX, pen);
            pen = 0, previous = -1, ++line;
            continue;
        }
        if (previous >= 0) pen += shaper.pixels(static_cast<std::uint8_t>(previous), c, size);
        placed.push_back({face.glyph(c), pen, line * height});
        pen += placed.back().glyph.advance;
        previous = c;
    }
    maxX = std::max(maxX, pen);
    maxY = line * height - descender;
    for (const Placed& p : placed) {
        if (p.glyph.width == 0 || p.glyph.height == 0) continue;
        minX = std::min(minX, p.x + p.glyph.left);
        maxX = std::max(maxX, p.x + p.glyph.left + long(p.glyph.width));
        minY = std::min(minY, p.y - p.glyph.top);
        maxY = std::max(maxY, p.y - p.glyph.top + long(p.glyph.height));
    }
    reader_test::DecodedPng out;
    out.width = static_cast<std::uint32_t>(maxX - minX);
    out.height = static_cast<std::uint32_t>(maxY - minY);
    out.pixels.assign(std::size_t{out.width} * out.height, 0);
    for (const Placed& p : placed) {
        for (unsigned r = 0; r < p.glyph.height; ++r) {
            for (unsigned col = 0; col < p.glyph.width; ++col) {
                const std::size_t x = static_cast<std::size_t>(p.x + p.glyph.left - minX) + col;
                const std::size_t y = static_cast<std::size_t>(p.y - p.glyph.top - minY) + r;
                std::uint8_t& v = out.pixels[y * out.width + x];
                v = std::max(v, p.glyph.pixels[r * p.glyph.width + col]);
            }
        }
    }
    return out;
}

TEST(FontFacts, RenderKernsAndStepsLinesByTheFontsLineHeight) {
    const TwoFontAtlas made;
    const std::string config = (made.dir.path() / "atlas.txt").string();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"DejaVu SansBook20", "AVATAR To Wa\nj,Ty"},
        {"QuicksandRegular28", "AVATAR\nTo Wa"},
        {"DejaVu SansBook11", "To\n\nWa"},
    };
    for (const auto& [set, text] : cases) {
        SCOPED_TRACE(set);
        const std::string font = set.rfind("Quicksand", 0) == 0 ? kGposOnly : kBothTables;
        const unsigned size = static_cast<unsigned>(std::stoul(set.substr(set.find_first_of("0123456789"))));
        const std::string png = (made.dir.path() / "text.png").string();
        const e2e::Result run =
            runInspect({made.descriptor, "--config", config, "--render", text, "--set", set, "--png", png});
        ASSERT_EQ(run.status, 0) << run.err;
        const reader_test::DecodedPng rendered = reader_test::decodePng(png);
        const reader_test::DecodedPng expected = composeKerned(font, size, text);
        ASSERT_EQ(rendered.width, expected.width);
        ASSERT_EQ(rendered.height, expected.height);
        EXPECT_EQ(rendered.pixels, expected.pixels);
    }
    // Without --config a newline is an ordinary character, which the set lacks.
    const e2e::Result plain = runInspect({made.descriptor, "--render", "A\nV", "--set", "DejaVu SansBook20", "--png",
                                          (made.dir.path() / "plain.png").string()});
    EXPECT_EQ(plain.status, 1);
}

TEST(FontFacts, ConfigurationsThatDoNotMakeTheAtlasAreRefusedBeforeAnythingIsWritten) {
    const TwoFontAtlas made;
    const std::filesystem::path dir = made.dir.path();
    const std::string config = (dir / "atlas.txt").string();
    std::filesystem::copy_file(kGposOnly, dir / "copy.ttf");
    const std::string header = "// the atlas was made from another file\n";
    struct Case {
        std::string config;    // the configuration's text, or empty for atlas.txt itself
        std::string png;       // the --png output
        std::string message;   // the start of what is reported
    };
    const std::string sans20 = kBothTables + " 20\n", sans11 = kBothTables + " 11\n";
    const std::string quick = kGposOnly + " 28 AVATAR To Wa\x01\x7F\xE6\n";
    std::vector<Case> cases = {
        {header + kBothTables + " 21\n" + quick + sans11, "out.png",
         "set 2 (DejaVu SansBook20) of the atlas is not what other.txt line 2 (" + kBothTables + " 21) makes: DejaVu SansBook21"},
        {sans20 + kGposOnly + " 28 AVATAR To W\x01\x7F\xE6\n" + sans11, "out.png",
         "set 3 (QuicksandRegular28) of the atlas holds the character a (97), which other.txt line 2"},
        {sans20 + kGposOnly + " 28 AVATAR To Wa!\x01\x7F\xE6\n" + sans11, "out.png",
         "other.txt line 2 (" + kGposOnly + " 28) asks for the character ! (33), which set 3"},
        {sans20 + quick, "out.png", "set 1 (DejaVu SansBook11) of the atlas is not what other.txt line 1 (" +
                                        kBothTables + " 20) makes: DejaVu SansBook20"},
        {sans20 + quick + sans11 + kBothTables + " 12\n", "out.png",
         "set 2 (DejaVu SansBook20) of the atlas is not what other.txt line 4 (" + kBothTables + " 12) makes"},
        {sans20 + quick + sans11 + sans20, "out.png", "other.txt line 4 (" + kBothTables + " 20) repeats the font and size of line 1"},
        {sans20 + "/nonexistent/Gone.ttf 28\n" + sans11, "out.png",
         "other.txt line 2 (/nonexistent/Gone.ttf 28): the font file can not be read"},
        {"", "atlas.txt", "can not write " + (dir / "atlas.txt").string() + ": it would replace the configuration"},
        {sans20 + "copy.ttf 28 AVATAR To Wa\x01\x7F\xE6\n" + sans11, "copy.ttf",
         "can not write " + (dir / "copy.ttf").string() + ": it would replace the font file copy.ttf"},
    };
#ifndef _WIN32  // symbolic links need a privilege on Windows
    std::filesystem::create_symlink(kGposOnly, dir / "font-link.ttf");
    cases.push_back({sans20 + "font-link.ttf 28 AVATAR To Wa\x01\x7F\xE6\n" + sans11, "font-link.ttf",
                     "can not write " + (dir / "font-link.ttf").string() +
                         ": it would replace the font file font-link.ttf"});
#endif
    const std::string before = readWhole(config);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const std::string used = c.config.empty() ? config : made.dir.write("other.txt", c.config);
        const std::string png = std::filesystem::path(c.png).is_absolute() ? c.png : (dir / c.png).string();
        const std::string fontBefore = readWhole(kGposOnly);
        // The current directory is the scratch folder: relative font paths resolve there.
        const e2e::Result run = support_test::runCaptured(
            GLYPHKILN_INSPECT, "glyphkiln-inspect", dir.string(),
            {made.descriptor, "--config", std::filesystem::path(used).filename().string(), "--render", "AV", "--set",
             "DejaVu SansBook20", "--png", png, "--bmfont", "bm"});
        EXPECT_EQ(run.status, 1);
        // Refused before the summary is printed.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.substr(0, std::string("glyphkiln-inspect: ").size() + c.message.size()),
                  "glyphkiln-inspect: " + c.message)
            << run.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "out.png"));
        EXPECT_FALSE(std::filesystem::exists(dir / "bm"));
        EXPECT_EQ(readWhole(config), before);
        EXPECT_EQ(readWhole(kGposOnly), fontBefore);
        EXPECT_EQ(readWhole((dir / "copy.ttf").string()), fontBefore);
    }
}

}  // namespace
