// The glyph text file for hand-built layouts.
#include <gtest/gtest.h>

#include "output/glyph_text.hpp"
#include "output_fixture.hpp"

namespace output_test {
namespace {

// The expected text is a count line, then for each set a name line, a glyph-count line and one
// bracketed line per glyph, each ending in CRLF.
TEST(GlyphText, ListsSetsAndGlyphLinesWithCrLf) {
    Layout layout;
    EXPECT_EQ(encodeGlyphText(checkedSample(layout, true)), sampleGlyphText());
}

TEST(GlyphText, SpaceLineAndExtremeValues) {
    Layout layout;
    zor::GlyphSet& set = layout.addSet("Edge Bold9");
    // The space has no size and is unplaced, yet its line reads xy(0,0); left, top and advance sit
    // at the ends of 16-bit ranges.
    layout.addGlyph(set, ' ', 0, 0, kUnplaced, kUnplaced, -32767, 32767, 65535);
    // A byte above 127 is printed as itself, and this glyph's far edges reach 65535 inside the
    // 65536 by 65535 atlas.
    layout.addGlyph(set, '\xE9', 5, 1, 65530, 65534, 0, -1, 0);
    const auto table = checkAtlasTable(layout.table(65536, 65535), "fonts", true);
    EXPECT_EQ(encodeGlyphText(table),
              "1 fonts\r\n"
              "Font named: Edge Bold9\r\n"
              "2 glyphs\r\n"
              "[   ] xy(0,0) wh(0,0) left(-32767) top(32767) advance(65535)\r\n"
              "[ \xE9 ] xy(65530,65534) wh(5,1) left(0) top(-1) advance(0)\r\n");
}

TEST(GlyphText, NoSetsIsTheCountLineAlone) {
    EXPECT_EQ(encodeGlyphText({}), "0 fonts\r\n");
}

}  // namespace
}  // namespace output_test
