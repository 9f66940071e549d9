// layoutText on a small hand-made set: the pen, kerning, lines, the box
// with and without the font's facts, the two encodings and the characters
// left out. (Against the inspector's pictures and the BMFont export:
// tests/inspect/render_layout_test.cpp.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyphkiln/atlas_reader.hpp"
#include "glyphkiln/text_layout.hpp"

namespace {

using glyphkiln::TextEncoding;

// Atlas rectangles side by side in row 0; the values that matter are the
// placement ones.
glyphkiln::GlyphSet testSet(bool factsKnown) {
    glyphkiln::GlyphSet set;
    set.name = "Test12";
    //               char  x   y  w  h  left top advance
    set.glyphs = {{'A', 0, 0, 5, 6, 0, 6, 6},
                  {'V', 5, 0, 5, 6, 0, 6, 6},
                  {'j', 10, 0, 3, 8, -1, 6, 3},  // left of the pen, 2 rows below the baseline
                  {' ', 0, 0, 0, 0, 0, 0, 4},
                  {0xE9, 13, 0, 4, 8, 0, 8, 5},  // é, the highest top
                  {'\n', 17, 0, 2, 2, 0, 2, 2}}; // a glyph for code 10: '\n' still ends the line
    if (factsKnown) {
        set.facts.known = true;
        set.facts.metrics = {9, -3, 14};
        set.facts.kerning = {{'A', 'V', -2}, {'V', 'A', -1}};
    }
    return set;
}

struct Placed {
    std::uint32_t character;
    std::int32_t x, y;
    bool operator==(const Placed& o) const { return character == o.character && x == o.x && y == o.y; }
};

std::ostream& operator<<(std::ostream& out, const Placed& p) {
    return out << "{" << p.character << " at " << p.x << "," << p.y << "}";
}

struct Case {
    std::string label;
    bool facts;
    std::string text;
    TextEncoding encoding;
    std::int32_t width, height, originX, baseline, lineHeight;
    std::vector<Placed> glyphs;
    std::vector<std::uint32_t> missing;
};

TEST(TextLayout, PlacesGlyphsByPenKerningAndLinesInTheBoxTheyTake) {
    const auto latin1 = TextEncoding::Latin1;
    const auto utf8 = TextEncoding::Utf8;
    const std::vector<Case> cases = {
        // Without facts: no kerning, the box just the ink and the advances,
        // lines the set's ink height apart (é's top 8 + j's 2 below).
        {"AV, no facts", false, "AV", latin1, 12, 6, 0, 6, 10, {{'A', 0, 0}, {'V', 6, 0}}, {}},
        {"A, j on the next line, no facts", false, "A\nj", latin1, 7, 18, 1, 6, 10,
         {{'A', 1, 0}, {'j', 0, 10}}, {}},
        // With facts: kerned, the box from the ascender to the descender.
        {"AV kerned", true, "AV", latin1, 10, 12, 0, 9, 14, {{'A', 0, 3}, {'V', 4, 3}}, {}},
        {"VA kerned", true, "VA", latin1, 11, 12, 0, 9, 14, {{'V', 0, 3}, {'A', 5, 3}}, {}},
        {"j before the pen, a space without pixels", true, "j A", latin1, 14, 12, 1, 9, 14,
         {{'j', 0, 3}, {'A', 8, 3}}, {}},
        {"two lines, the line height apart", true, "A\nV", latin1, 6, 26, 0, 9, 14, {{'A', 0, 3}, {'V', 0, 17}}, {}},
        {"an empty last line still has its descender", true, "A\n", latin1, 6, 26, 0, 9, 14, {{'A', 0, 3}}, {}},
        {"nothing: the ascender and descender alone", true, "", latin1, 0, 12, 0, 9, 14, {}, {}},
        // Left out, the neighbours kerned as neighbours; each code once, in text order.
        {"controls the set lacks", true, "A\x01V\x02\x01", latin1, 10, 12, 0, 9, 14,
         {{'A', 0, 3}, {'V', 4, 3}}, {1, 2}},
        {"UTF-8: é in the set, the euro sign beyond Latin-1", true, "A\xC3\xA9\xE2\x82\xACV", utf8, 17, 12, 0, 9, 14,
         {{'A', 0, 3}, {0xE9, 6, 1}, {'V', 11, 3}}, {0x20AC}},
        {"the same bytes as Latin-1: none of them in the set", true, "A\xC3\xA9\xE2\x82\xACV", latin1, 10, 12, 0, 9,
         14, {{'A', 0, 3}, {'V', 4, 3}}, {0xC3, 0xA9, 0xE2, 0x82, 0xAC}},
        // Overlong, surrogate, truncated and stray bytes: one U+FFFD each;
        // a well-formed four-byte sequence is one code point.
        {"UTF-8 that is not well formed", true, "\xC0\x80" "A\xED\xA0\x80\xF0\x9F\x98\x80V\xE2\x82\xFF", utf8,
         10, 12, 0, 9, 14, {{'A', 0, 3}, {'V', 4, 3}}, {0xFFFD, 0x1F600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const glyphkiln::TextLayout layout = glyphkiln::layoutText(testSet(c.facts), c.text, c.encoding);
        EXPECT_EQ(layout.width, c.width);
        EXPECT_EQ(layout.height, c.height);
        EXPECT_EQ(layout.originX, c.originX);
        EXPECT_EQ(layout.baseline, c.baseline);
        EXPECT_EQ(layout.lineHeight, c.lineHeight);
        std::vector<Placed> placed;
        for (const glyphkiln::PlacedGlyph& g : layout.glyphs) placed.push_back({g.character, g.x, g.y});
        EXPECT_EQ(placed, c.glyphs);
        EXPECT_EQ(layout.missing, c.missing);
    }
}

TEST(TextLayout, GlyphsCarryTheirAtlasRectanglesAndKerningNeedNotBeOrdered) {
    glyphkiln::Atlas atlas;
    atlas.sets = {testSet(false), testSet(true)};
    atlas.sets[0].name = "Other";
    std::swap(atlas.sets[1].facts.kerning[0], atlas.sets[1].facts.kerning[1]);
    const glyphkiln::TextLayout layout = glyphkiln::layoutText(atlas, "Test12", "jAV");
    ASSERT_EQ(layout.glyphs.size(), 3u);
    const glyphkiln::PlacedGlyph& j = layout.glyphs[0];
    EXPECT_EQ(std::vector<int>({j.atlasX, j.atlasY, j.width, j.height}), std::vector<int>({10, 0, 3, 8}));
    EXPECT_EQ(layout.glyphs[2].x - layout.glyphs[1].x, 4);  // A-V kerned, found in an unordered list

    try {
        glyphkiln::layoutText(atlas, "Nope", "A");
        FAIL() << "no error for a set the atlas does not have";
    } catch (const glyphkiln::AtlasError& e) {
        EXPECT_STREQ(e.what(), "the atlas has no glyph set named Nope");
    }
}

}  // namespace
