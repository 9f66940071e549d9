// The table of a layout: its glyph order is that of the exchange grouping,
// set after set (reference/reference_grouping.hpp), for any number of sets.
#include "output/atlas_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "atlas/placement.hpp"
#include "reference_grouping.hpp"

namespace {

// Placements whose x is their index in the array given, so that the table's
// order can be read back from it.
struct RandomLayout {
    // Owns the sets so that the raw pointers kept in sets and in each placement stay valid for as
    // long as the layout lives.
    std::vector<std::unique_ptr<zor::GlyphSet>> owned;
    std::vector<const zor::GlyphSet*> sets;  // the registry order handed to the grouping
    // Sized before any placement takes an element's address and never resized after that, so those
    // addresses stay valid.
    std::vector<zor::GlyphData> glyphs;
    std::vector<GlyphPlacement> placements;
};

// With runs, each registry set gets one contiguous stretch of the array in registry order; without
// runs, sets are picked at random and the array is shuffled. For example, with 3 sets and 8
// glyphs, i * 3 / 8 gives set indices 0 0 0 1 1 1 2 2.
RandomLayout randomLayout(std::mt19937& random, std::size_t setCount, std::size_t glyphCount, bool runs) {
    RandomLayout layout;
    for (std::size_t s = 0; s < setCount; ++s) {
        layout.owned.push_back(std::make_unique<zor::GlyphSet>());
        layout.owned.back()->name = "Set" + std::to_string(s % 7);  // names repeat, as they may
        layout.sets.push_back(layout.owned.back().get());
    }
    // Some sets get no placement; one placement in ten belongs to no set listed.
    layout.glyphs.resize(glyphCount);
    for (std::size_t i = 0; i < glyphCount; ++i) {
        // About one placement in ten gets a null set, so the table must leave it out of every set.
        const zor::GlyphSet* set = random() % 10 == 0 ? nullptr
                                   : runs             ? layout.sets[i * setCount / glyphCount]
                                                      : layout.sets[random() % setCount];
        layout.placements.push_back({0, 0, &layout.glyphs[i], set});
    }
    if (!runs) std::shuffle(layout.placements.begin(), layout.placements.end(), random);
    // x is set after the shuffle, so each placement's x equals its final index and the table's
    // glyph order can be read from x alone.
    for (std::size_t i = 0; i < glyphCount; ++i) layout.placements[i].x = i;
    return layout;
}

TEST(AtlasTable, GlyphOrderIsTheExchangeSetBySet) {
    std::mt19937 random(1234);
    const struct {
        std::size_t sets, glyphs;
    } shapes[] = {{1, 1}, {1, 300}, {3, 8}, {40, 40}, {255, 24000}, {1000, 3000}, {5000, 500}};
    for (const auto& shape : shapes) {
        for (int round = 0; round < 6; ++round) {
            SCOPED_TRACE(std::to_string(shape.sets) + " sets, " + std::to_string(shape.glyphs) +
                         " placements, round " + std::to_string(round));
            // Every third round uses contiguous runs and the other rounds scatter the sets at
            // random.
            const RandomLayout layout = randomLayout(random, shape.sets, shape.glyphs, round % 3 == 0);
            // The reference grouping gives, for each registry set in turn, its placements in the
            // expected order. The table must match it set for set and glyph for glyph.
            const auto expected = groupSetBySet(layout.placements, layout.sets,
                                                [](const GlyphPlacement& p) { return p.set; });
            const AtlasTable table = tableFromPlacements(640, 480, layout.placements, layout.sets);
            EXPECT_EQ(table.width, 640u);
            EXPECT_EQ(table.height, 480u);
            ASSERT_EQ(table.sets.size(), layout.sets.size());
            for (std::size_t s = 0; s < table.sets.size(); ++s) {
                EXPECT_EQ(table.sets[s].name, layout.sets[s]->name);
                ASSERT_EQ(table.sets[s].glyphs.size(), expected[s].size()) << "set " << s;
                for (std::size_t g = 0; g < expected[s].size(); ++g) {
                    // x is the placement's index, so equal x values mean the same placement landed
                    // in the same position.
                    ASSERT_EQ(table.sets[s].glyphs[g].x, expected[s][g].x) << "set " << s << ", glyph " << g;
                }
            }
        }
    }
}

TEST(AtlasTable, GlyphsCarryTheirRecordAndPixels) {
    zor::GlyphSet set;
    set.name = "Tiny Regular8";
    zor::GlyphData inked;
    inked.character = 'A';
    inked.width = 2;
    inked.height = 1;
    inked.left = -3;
    inked.top = 7;
    inked.advance = 5;
    inked.pixels = {9, 8};
    zor::GlyphData blank;  // a space: no pixels
    blank.character = ' ';
    blank.advance = 4;
    // The space is listed first with unplaced coordinates, and it stays first in its set because
    // both glyphs belong to the same set.
    const AtlasTable table = tableFromPlacements(64, 1, {{kNotPlaced, kNotPlaced, &blank, &set}, {3, 0, &inked, &set}},
                                                 {&set});
    ASSERT_EQ(table.sets.size(), 1u);
    ASSERT_EQ(table.sets[0].glyphs.size(), 2u);
    const TableGlyph& space = table.sets[0].glyphs[0];
    EXPECT_EQ(space.character, ' ');
    // A glyph with no pixel data reports none and has a null pixel pointer, but its advance still
    // comes through.
    EXPECT_FALSE(space.hasPixels());
    EXPECT_EQ(space.pixels, nullptr);
    EXPECT_EQ(space.advance, 4);
    const TableGlyph& a = table.sets[0].glyphs[1];
    EXPECT_EQ(a.character, 'A');
    EXPECT_EQ(a.x, 3u);
    EXPECT_EQ(a.y, 0u);
    EXPECT_EQ(a.width, 2u);
    EXPECT_EQ(a.height, 1u);
    EXPECT_EQ(a.left, -3);
    EXPECT_EQ(a.top, 7);
    EXPECT_EQ(a.advance, 5);
    // The check compares addresses, so the table must point into the glyph's own pixel buffer.
    EXPECT_EQ(a.pixels, inked.pixels.data());
}

}  // namespace
