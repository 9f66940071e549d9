#include "atlas/layout.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Glyph {
    char character;
    std::uint32_t width, height;
};

// The characters of `glyphs` in the order the layout places them.
std::string ordered(const std::vector<Glyph>& glyphs) {
    std::vector<GlyphSize> sizes;
    for (const Glyph& g : glyphs) sizes.push_back({g.width, g.height});
    std::string characters;
    for (std::size_t index : layOutAtlas(sizes, 0).order) characters += glyphs[index].character;
    return characters;
}

TEST(GlyphOrder, ascendingByHeightThenWidthKeepingGatheredOrderOfEqualSizes) {
    EXPECT_EQ(ordered({{'A', 10, 12}, {'B', 8, 12}, {'C', 5, 5}, {'D', 30, 3}, {'E', 62, 4},
                       {' ', 0, 0}}),
              " DECBA");
    // Equal sizes stay as gathered, whichever comes first.
    EXPECT_EQ(ordered({{'x', 3, 3}, {'y', 2, 2}, {'X', 3, 3}, {'z', 3, 2}, {'w', 0, 3}}), "yzwxX");
    EXPECT_EQ(ordered({{'X', 3, 3}, {'y', 2, 2}, {'x', 3, 3}}), "yXx");
    // Compared as unsigned: the largest values sort last.
    EXPECT_EQ(ordered({{'h', 1, 0x80000000u}, {'w', 0x80000000u, 1}, {'s', 1, 1}}), "swh");
}

TEST(AtlasLayout, workedExample) {
    // Gathered as A 10x12, B 8x12, C 5x5, D 30x3, E 62x4 and a space;
    // padding 2. Sorted: space, D, E, C, B, A.
    const std::vector<GlyphSize> gathered = {{10, 12}, {8, 12}, {5, 5}, {30, 3}, {62, 4}, {0, 0}};
    EXPECT_EQ(totalGlyphArea(gathered), 579u);
    EXPECT_EQ(maxGlyphWidth(gathered), 62u);
    const AtlasLayout layout = layOutAtlas(gathered, 2);
    EXPECT_EQ(layout.order, (std::vector<std::size_t>{5, 3, 4, 2, 1, 0}));
    EXPECT_EQ(layout.width, 64u);
    EXPECT_EQ(layout.height, 20u);
    // Positions come back in the gathered order. A opens the first row, B
    // and C fill it, E is as wide as the atlas and opens a row without
    // remainder, D takes C's right piece; the space is not placed.
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> expected = {
        {0, 0}, {12, 0}, {22, 0}, {29, 0}, {0, 14}, {kNotPlaced, kNotPlaced}};
    ASSERT_EQ(layout.positions.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(layout.positions[i].x, expected[i].first) << i;
        EXPECT_EQ(layout.positions[i].y, expected[i].second) << i;
    }
    std::ostringstream coverage;
    coverage << layout.coverage;
    EXPECT_EQ(coverage.str(), "45.2344");  // 579 of 64 x 20 pixels
}

TEST(AtlasLayout, noGlyphsGiveAnEmptyAtlasOfTheSmallestWidth) {
    const AtlasLayout layout = layOutAtlas({}, 3);
    EXPECT_TRUE(layout.positions.empty());
    EXPECT_TRUE(layout.order.empty());
    EXPECT_EQ(layout.width, 64u);
    EXPECT_EQ(layout.height, 0u);
    EXPECT_EQ(layout.coverage, 0.0f);
}

TEST(AtlasWidth, smallestPowerOfTwoFromSixtyFourThatHoldsAreaAndWidestPaddedGlyph) {
    struct Case {
        std::uint64_t area, maxWidth;
        std::uint32_t padding;
        std::uint64_t width;
    };
    const Case cases[] = {
        {0, 0, 0, 64},
        {0, 0, 64, 64},
        {0, 0, 65, 128},
        {0, 0, 1000, 1024},
        {0, 62, 2, 64},
        {0, 63, 2, 128},
        {4096, 1, 0, 64},
        {4097, 1, 0, 128},
        {579, 62, 2, 64},
        {10000, 1, 10, 128},
        // Past 32 bits: the area and W x W must not wrap.
        {4294967296ull, 1, 0, 65536},
        {4294967297ull, 1, 0, 131072},
        {0, 4294967295ull, 0, 4294967296ull},
        // The largest padding still ends the search.
        {0, 0, 4294967295u, 4294967296ull},
        {0, 5, 4294967295u, 8589934592ull},
        {0, 4294967295ull, 4294967295u, 8589934592ull},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chooseAtlasWidth(c.area, c.maxWidth, c.padding), c.width)
            << "area " << c.area << ", max width " << c.maxWidth << ", padding " << c.padding;
    }
}

// The coverage as the report line prints it.
std::string printedCoverage(std::uint64_t area, std::uint64_t width, std::uint64_t height) {
    std::ostringstream out;
    out << atlasCoverage(area, width, height);
    return out.str();
}

TEST(Coverage, printedLikeTheDefaultStreamFloat) {
    EXPECT_EQ(printedCoverage(579, 64, 20), "45.2344");
    EXPECT_EQ(printedCoverage(10000, 128, 1100), "7.10227");
    EXPECT_EQ(printedCoverage(4096, 64, 64), "100");
    EXPECT_EQ(printedCoverage(2048, 64, 64), "50");
    EXPECT_EQ(printedCoverage(0, 64, 0), "0");
    EXPECT_EQ(printedCoverage(0, 64, 10), "0");
    // W x height beyond 32 bits.
    EXPECT_EQ(printedCoverage(4294967296ull, 65536, 131072), "50");
}

}  // namespace
