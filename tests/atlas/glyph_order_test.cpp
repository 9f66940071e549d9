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

TEST(AtlasLayout, positionsComeBackInTheGatheredOrderWithWidthHeightAndCoverage) {
    // The worked example, gathered as A 10x12, B 8x12, C 5x5, D 30x3,
    // E 62x4 and a space; padding 2.
    const AtlasLayout layout = layOutAtlas({{10, 12}, {8, 12}, {5, 5}, {30, 3}, {62, 4}, {0, 0}}, 2);
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> expected = {
        {0, 0}, {12, 0}, {22, 0}, {29, 0}, {0, 14}, {kNotPlaced, kNotPlaced}};
    ASSERT_EQ(layout.positions.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(layout.positions[i].x, expected[i].first) << i;
        EXPECT_EQ(layout.positions[i].y, expected[i].second) << i;
    }
    EXPECT_EQ(layout.order, (std::vector<std::size_t>{5, 3, 4, 2, 1, 0}));
    EXPECT_EQ(layout.width, 64u);
    EXPECT_EQ(layout.height, 20u);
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

}  // namespace
