// The inspector's --config: line metrics and missing characters against
// FreeType, the exports carrying them, the kerned render of several lines
// against glyphs straight from FreeType kerned by HarfBuzz, and the
// configurations it refuses before writing anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "exports/bmfont.hpp"
#include "fonts/pair_shaper.hpp"
#include "glyphkiln/glyphkiln.hpp"
#include "reader/atlas_fixture.hpp"
#include "support/character_text.hpp"

namespace {

using reader_test::runInspect;

const std::string kBothTables = reader_test::kOutlineFont;  // DejaVu Sans: GPOS kern and a kern table
// The second font of the atlas; the tests expect it to have no glyph for characters 1 and 127, yet
// still to give more than five kerning pairs at 28 pixels.
const std::string kGposOnly = "/usr/share/fonts/truetype/quicksand/Quicksand-Regular.ttf";

std::string readWhole(const std::string& path) { return support_test::readBytes(path); }

// The atlas with the facts --config gives its sets.
glyphkiln::Atlas withFacts(const std::string& descriptor, const std::string& config) {
    // Loads the descriptor first, then adds each set's facts from the configuration file at
    // config.
    glyphkiln::Atlas atlas = glyphkiln::loadAtlas(descriptor);
    glyphkiln::addFontFactsFromConfiguration(atlas, config);
    return atlas;
}

// Copies the facts in set order, so facts[s] belongs to atlas.sets[s].
std::vector<glyphkiln::FontFacts> factsOf(const glyphkiln::Atlas& atlas) {
    std::vector<glyphkiln::FontFacts> facts;
    for (const glyphkiln::GlyphSet& set : atlas.sets) facts.push_back(set.facts);
    return facts;
}

// A two-font atlas, with Latin-1 characters the GPOS-only font lacks.
struct TwoFontAtlas {
    support_test::ScratchDir dir;
    // Three lines: DejaVu Sans at 20 and 11 pixels, and the second font at 28 limited to the
    // listed characters, which include the bytes 1, 127 and 0xE6.
    std::string config = kBothTables + " 20\n" + kGposOnly + " 28 AVATAR To Wa\x01\x7F\xE6\n" + kBothTables + " 11\n";
    // Built from dir and config, so these members must stay declared in this order; the tests then
    // use dir's atlas.txt as the configuration.
    std::string descriptor = reader_test::buildAtlas(dir, config, false);
};

TEST(FontFacts, LineMetricsAndMissingCharactersAreFreeTypesPerSet) {
    const TwoFontAtlas made;
    const glyphkiln::Atlas atlas = withFacts(made.descriptor, (made.dir.path() / "atlas.txt").string());
    const std::vector<glyphkiln::FontFacts> facts = factsOf(atlas);
    ASSERT_EQ(facts.size(), 3u);
    // Set order: DejaVu Sans 11, 20, then Quicksand (path order, then size).
    const std::vector<std::pair<std::string, unsigned>> sets = {{kBothTables, 11}, {kBothTables, 20}, {kGposOnly, 28}};
    // For each set, a fresh FreeType face at the set's pixel size is the reference for its metrics
    // and missing characters.
    for (std::size_t s = 0; s < sets.size(); ++s) {
        SCOPED_TRACE(atlas.sets[s].name);
        FT_Library library;
        FT_Face face;
        ASSERT_EQ(FT_Init_FreeType(&library), 0);
        ASSERT_EQ(FT_New_Face(library, sets[s].first.c_str(), 0, &face), 0);
        ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, sets[s].second), 0);
        // Size metrics are 26.6 fixed point; the ascender is positive, so dividing by 64 truncates
        // to whole pixels.
        EXPECT_EQ(facts[s].metrics.ascender, face->size->metrics.ascender / 64);
        // The descender is negative and must round down, not toward zero: -300 / 64.0 = -4.6875
        // becomes -5, where integer division would give -4.
        EXPECT_EQ(facts[s].metrics.descender, std::floor(face->size->metrics.descender / 64.0));
        EXPECT_EQ(facts[s].metrics.lineHeight, face->size->metrics.height / 64);
        std::vector<std::uint8_t> missing;
        for (const glyphkiln::Glyph& g : atlas.sets[s].glyphs) {
            // Glyph index 0 means the face has no glyph for that code; each character byte is
            // looked up as its own code.
            if (FT_Get_Char_Index(face, g.character) == 0) missing.push_back(g.character);
        }
        // Sorted, because the facts must list missing characters in ascending order for the
        // whole-vector comparison to hold.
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
    // Each missing character is joined into the expected message with a leading space, in the
    // order the facts hold them.
    for (const std::uint8_t c : facts[2].missing) names += " " + describeCharacter(c);
    EXPECT_NE(summary.out.find("the font has no glyph for " + std::to_string(facts[2].missing.size()) +
                               " of its characters (the atlas holds its placeholder):" + names + "\n"),
              std::string::npos)
        << summary.out;
    // A code above 127 shows as two bytes followed by its code in parentheses; a control code such
    // as 9 shows only the code in parentheses.
    EXPECT_EQ(describeCharacter(0xC6), "\xC3\x86 (198)");
    EXPECT_EQ(describeCharacter(9), "(9)");
}

TEST(FontFacts, ExportsCarryTheMetricsKerningAndMissingOnlyWithConfig) {
    const TwoFontAtlas made;
    const std::string config = (made.dir.path() / "atlas.txt").string();
    const glyphkiln::Atlas atlas = withFacts(made.descriptor, config);
    const std::vector<glyphkiln::FontFacts> facts = factsOf(atlas);

    const std::string out = (made.dir.path() / "bm").string();
    // The export made with --config; bmfontFileNames gives its file names per set, in set order.
    ASSERT_EQ(runInspect({made.descriptor, "--config", config, "--bmfont", out}).status, 0);
    const std::vector<std::string> names = bmfontFileNames(atlas.sets);
    for (std::size_t s = 0; s < atlas.sets.size(); ++s) {
        const std::string fnt = readWhole((std::filesystem::path(out) / names[s]).string());
        // The common line takes its line height from the metrics and uses the ascender as its
        // base.
        EXPECT_NE(fnt.find("common lineHeight=" + std::to_string(facts[s].metrics.lineHeight) +
                           " base=" + std::to_string(facts[s].metrics.ascender) + " "),
                  std::string::npos);
        // The kerning block is a count followed by one line per pair, in the order the facts hold
        // them.
        std::string kernings = "\nkernings count=" + std::to_string(facts[s].kerning.size()) + "\n";
        for (const glyphkiln::KerningPair& p : facts[s].kerning) {
            kernings += "kerning first=" + std::to_string(p.first) + " second=" + std::to_string(p.second) +
                        " amount=" + std::to_string(p.amount) + "\n";
        }
        // After the characters, at the end.
        ASSERT_GE(fnt.size(), kernings.size());
        // Comparing the file's tail makes the block the last thing written, after every char line.
        EXPECT_EQ(fnt.substr(fnt.size() - kernings.size()), kernings);
        // Every set must have more than five pairs, so both fonts' kerning is read and an empty
        // block cannot pass the suffix check.
        EXPECT_GT(facts[s].kerning.size(), 5u);
        // yoffset is base - top.
        const glyphkiln::Glyph& a = *atlas.sets[s].find('A');
        EXPECT_NE(fnt.find("char id=65 x=" + std::to_string(a.x) + " y=" + std::to_string(a.y)), std::string::npos);
        // For example, ascender 19 and top 15 give yoffset=4; xadvance is the glyph's own advance,
        // with kerning kept to the kerning block.
        EXPECT_NE(fnt.find(" yoffset=" + std::to_string(facts[s].metrics.ascender - a.top) + " xadvance=" +
                           std::to_string(a.advance) + " page=0"),
                  std::string::npos);
    }
    const e2e::Result json = runInspect({made.descriptor, "--config", config, "--json"});
    ASSERT_EQ(json.status, 0);
    // Only set 2 is checked in the JSON, since it is the set with a missing list that is not
    // empty.
    const glyphkiln::FontFacts& q = facts[2];
    std::string kerning;
    for (const glyphkiln::KerningPair& p : q.kerning) {
        // Pairs are joined by commas with no spaces and no comma before the first.
        kerning += std::string(kerning.empty() ? "" : ",") + "{\"first\":" + std::to_string(p.first) +
                   ",\"second\":" + std::to_string(p.second) + ",\"amount\":" + std::to_string(p.amount) + "}";
    }
    std::string missing;
    for (const std::uint8_t c : q.missing) missing += (missing.empty() ? "" : ",") + std::to_string(c);
    // The facts sit between the set's name and its glyphs, as metrics, kerning and missing, in
    // that order.
    EXPECT_NE(json.out.find("{\"name\":\"QuicksandRegular28\",\"metrics\":{\"ascender\":" +
                            std::to_string(q.metrics.ascender) + ",\"descender\":" +
                            std::to_string(q.metrics.descender) + ",\"lineHeight\":" +
                            std::to_string(q.metrics.lineHeight) + "},\"kerning\":[" + kerning +
                            "],\"missing\":[" + missing + "],\"glyphs\":["),
              std::string::npos)
        << json.out.substr(0, 2000);

    // Without --config: nothing of it.
    const std::string plain = (made.dir.path() / "plain").string();
    // Without --config the same outputs must carry none of it: no kerning block in the .fnt files,
    // no metrics in the JSON and no font line in the summary.
    ASSERT_EQ(runInspect({made.descriptor, "--bmfont", plain}).status, 0);
    for (const std::string& name : names) {
        EXPECT_EQ(readWhole((std::filesystem::path(plain) / name).string()).find("kerning"), std::string::npos);
    }
    const e2e::Result plainJson = runInspect({made.descriptor, "--json"});
    EXPECT_EQ(plainJson.out.find("\"metrics\""), std::string::npos);
    EXPECT_EQ(runInspect({made.descriptor}).out.find("font: "), std::string::npos);
}

TEST(FontFacts, TheJsonExportReadBackGivesTheFactsOfTheConfiguration) {
    const TwoFontAtlas made;
    const std::string config = (made.dir.path() / "atlas.txt").string();
    const glyphkiln::Atlas expected = withFacts(made.descriptor, config);
    const e2e::Result json = runInspect({made.descriptor, "--config", config, "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    glyphkiln::Atlas read = glyphkiln::loadAtlas(made.descriptor);
    // Reads the facts back from the JSON export into an atlas that was loaded without them.
    glyphkiln::addFontFactsFromJson(read, json.out);
    ASSERT_EQ(read.sets.size(), expected.sets.size());
    for (std::size_t s = 0; s < read.sets.size(); ++s) {
        SCOPED_TRACE(read.sets[s].name);
        // The facts read back must equal those from the configuration; the non-empty kerning check
        // keeps this equality from passing on two empty lists.
        EXPECT_TRUE(read.sets[s].facts == expected.sets[s].facts);
        EXPECT_FALSE(read.sets[s].facts.kerning.empty());
    }
    // Likewise, set 2 must carry its missing characters through the round trip.
    EXPECT_FALSE(read.sets[2].facts.missing.empty());
    // Without --config the export holds no facts to read.
    glyphkiln::Atlas plain = glyphkiln::loadAtlas(made.descriptor);
    // A JSON export made without --config holds no facts, so reading facts from it throws
    // glyphkiln::Error.
    EXPECT_THROW(glyphkiln::addFontFactsFromJson(plain, runInspect({made.descriptor, "--json"}).out), glyphkiln::Error);
}

// `text` composed straight from FreeType's glyphs, kerned by HarfBuzz pair
// by pair, each line a FreeType line height below the one before; the
// image from line 0's ascender to the last line's descender.
reader_test::DecodedPng composeKerned(const std::string& font, unsigned size, const std::string& text) {
    // Glyph bitmaps come from face, and the kerning between two characters comes from shaper, in
    // whole pixels at size.
    const reader_test::FtFace face(font, size);
    fonts_test::PairShaper shaper(font);
    FT_Library library;
    FT_Face metricsFace;
    FT_Init_FreeType(&library);
    // A separate face, opened only to read the size metrics and freed right after.
    FT_New_Face(library, font.c_str(), 0, &metricsFace);
    FT_Set_Pixel_Sizes(metricsFace, 0, size);
    // Shifting by 6 drops the 26.6 fraction and rounds toward minus infinity, so the negative
    // descender rounds down the way the facts do.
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
    // -1 marks the start of a line, where no kerning is added before the first glyph.
    int previous = -1;
    for (const char ch : text) {
        const auto c = static_cast<std::uint8_t>(ch);
        // A newline records the line's width and restarts the pen at 0 on the next line, with no
        // kerning across the break; an empty line still steps down one line height.
        if (ch == '\n') {
            maxX = std::max(maxX, pen);
            pen = 0, previous = -1, ++line;
            continue;
        }
        // The pair's kerning moves the pen before the glyph is placed: a pen at 30 with kerning -2
        // puts the glyph at 28, and then its advance is added.
        if (previous >= 0) pen += shaper.pixels(static_cast<std::uint8_t>(previous), c, size);
        placed.push_back({face.glyph(c), pen, line * height});
        pen += placed.back().glyph.advance;
        previous = c;
    }
    maxX = std::max(maxX, pen);
    // The bottom is the last baseline minus the negative descender: two lines with height 23 and
    // descender -5 give 23 + 5 = 28.
    maxY = line * height - descender;
    for (const Placed& p : placed) {
        // Glyphs with no bitmap, such as a space, widen nothing beyond their advance.
        if (p.glyph.width == 0 || p.glyph.height == 0) continue;
        // Ink left of the pen origin, or above the ascender, grows the image past the metric box.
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
                // Coordinates are shifted by minX and minY, so the leftmost and topmost extents
                // land at 0.
                const std::size_t x = static_cast<std::size_t>(p.x + p.glyph.left - minX) + col;
                const std::size_t y = static_cast<std::size_t>(p.y - p.glyph.top - minY) + r;
                std::uint8_t& v = out.pixels[y * out.width + x];
                // Where two glyphs overlap, the larger coverage is kept rather than a blend.
                v = std::max(v, p.glyph.pixels[r * p.glyph.width + col]);
            }
        }
    }
    return out;
}

TEST(FontFacts, RenderKernsAndStepsLinesByTheFontsLineHeight) {
    const TwoFontAtlas made;
    const std::string config = (made.dir.path() / "atlas.txt").string();
    // Each case names a set and the text to render; "To\n\nWa" leaves an empty line between its
    // two lines.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"DejaVu SansBook20", "AVATAR To Wa\nj,Ty"},
        {"QuicksandRegular28", "AVATAR\nTo Wa"},
        {"DejaVu SansBook11", "To\n\nWa"},
    };
    for (const auto& [set, text] : cases) {
        SCOPED_TRACE(set);
        // rfind at position 0 tests for the prefix, which picks the font from the set name.
        const std::string font = set.rfind("Quicksand", 0) == 0 ? kGposOnly : kBothTables;
        // The size is the number from the set name's first digit onward: "DejaVu SansBook20" gives
        // 20.
        const unsigned size = static_cast<unsigned>(std::stoul(set.substr(set.find_first_of("0123456789"))));
        const std::string png = (made.dir.path() / "text.png").string();
        const e2e::Result run =
            runInspect({made.descriptor, "--config", config, "--render", text, "--set", set, "--png", png});
        ASSERT_EQ(run.status, 0) << run.err;
        const reader_test::DecodedPng rendered = reader_test::decodePng(png);
        const reader_test::DecodedPng expected = composeKerned(font, size, text);
        ASSERT_EQ(rendered.width, expected.width);
        ASSERT_EQ(rendered.height, expected.height);
        // Pixel for pixel, so any difference in a kerning amount or a line step moves ink and
        // fails.
        EXPECT_EQ(rendered.pixels, expected.pixels);
    }
}

TEST(FontFacts, ConfigurationsThatDoNotMakeTheAtlasAreRefusedBeforeAnythingIsWritten) {
    const TwoFontAtlas made;
    const std::filesystem::path dir = made.dir.path();
    const std::string config = (dir / "atlas.txt").string();
    // A copy of the second font in the scratch folder, so a configuration can name it relatively
    // and a refused write can be shown to leave it untouched.
    std::filesystem::copy_file(kGposOnly, dir / "copy.ttf");
    const std::string header = "// the atlas was made from another file\n";
    struct Case {
        std::string config;    // the configuration's text, or empty for atlas.txt itself
        std::string png;       // the --png output
        std::string message;   // the start of what is reported
    };
    const std::string sans20 = kBothTables + " 20\n", sans11 = kBothTables + " 11\n";
    const std::string quick = kGposOnly + " 28 AVATAR To Wa\x01\x7F\xE6\n";
    // Set numbers in the messages count from 1 in set order (1 is DejaVu 11, 2 is DejaVu 20, 3 is
    // the second font); line numbers count every line of the file, including the comment header.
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
    // A link to the font counts as the font, so writing the PNG through it is refused too.
    std::filesystem::create_symlink(kGposOnly, dir / "font-link.ttf");
    cases.push_back({sans20 + "font-link.ttf 28 AVATAR To Wa\x01\x7F\xE6\n" + sans11, "font-link.ttf",
                     "can not write " + (dir / "font-link.ttf").string() +
                         ": it would replace the font file font-link.ttf"});
#endif
    // The configuration's bytes before any case runs, to show that no case rewrites it.
    const std::string before = readWhole(config);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // An empty config means atlas.txt itself; otherwise the case's text is written as
        // other.txt and passed by file name only.
        const std::string used = c.config.empty() ? config : made.dir.write("other.txt", c.config);
        // Relative PNG names are made absolute under the scratch folder.
        const std::string png = std::filesystem::path(c.png).is_absolute() ? c.png : (dir / c.png).string();
        const std::string fontBefore = readWhole(kGposOnly);
        // The current directory is the scratch folder: relative font paths resolve there.
        const e2e::Result run = support_test::runCaptured(
            GLYPHKILN_INSPECT, "glyphkiln-inspect", dir.string(),
            {made.descriptor, "--config", std::filesystem::path(used).filename().string(), "--render", "AV", "--set",
             "DejaVu SansBook20", "--png", png, "--bmfont", "bm"});
        // Every refusal exits with 1.
        EXPECT_EQ(run.status, 1);
        // Refused before the summary is printed.
        EXPECT_EQ(run.out, "");
        // Only the start of the error is compared, after the program-name prefix, so any text
        // after the message is left unchecked.
        EXPECT_EQ(run.err.substr(0, std::string("glyphkiln-inspect: ").size() + c.message.size()),
                  "glyphkiln-inspect: " + c.message)
            << run.err;
        // Neither the PNG nor the BMFont folder may exist afterwards, and neither the
        // configuration nor any font may have changed.
        EXPECT_FALSE(std::filesystem::exists(dir / "out.png"));
        EXPECT_FALSE(std::filesystem::exists(dir / "bm"));
        EXPECT_EQ(readWhole(config), before);
        EXPECT_EQ(readWhole(kGposOnly), fontBefore);
        // The copy was made from the font, so it must still equal the font's bytes.
        EXPECT_EQ(readWhole((dir / "copy.ttf").string()), fontBefore);
    }
}

}  // namespace
