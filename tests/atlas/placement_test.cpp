// The placement of sorted glyphs: worked cases, and the indexed search
// against the plain scan of the reference placer.
#include "atlas/layout.hpp"
#include "atlas/placement.hpp"
#include "reference_placement.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// Beside AtlasPosition, where the assertions look for them; internal to this file.
static bool operator==(const AtlasPosition& a, const AtlasPosition& b) {
    return a.x == b.x && a.y == b.y;
}
static std::ostream& operator<<(std::ostream& out, const AtlasPosition& p) {
    return out << "(" << p.x << ", " << p.y << ")";
}

namespace {

using Positions = std::vector<AtlasPosition>;

// The coverage as the report line prints it.
std::string printedCoverage(std::uint64_t area, std::uint64_t width, std::uint64_t height) {
    std::ostringstream out;
    out << atlasCoverage(area, width, height);
    return out.str();
}

struct Layout {
    std::uint64_t width;
    Packing layout;
    std::string coverage;
};

// Width search, placement and coverage over glyphs given in sorted order.
Layout layOut(const std::vector<GlyphSize>& sorted, std::uint32_t padding) {
    const std::uint64_t area = totalGlyphArea(sorted);
    const std::uint64_t width = chooseAtlasWidth(area, maxGlyphWidth(sorted), padding);
    Packing layout = placeGlyphs(sorted, padding, width);
    // The plain scan is the definition; the fast search must agree with it.
    const Packing reference = placeGlyphsReference(sorted, padding, width);
    EXPECT_EQ(layout.positions, reference.positions);
    EXPECT_EQ(layout.height, reference.height);
    const std::string coverage = printedCoverage(area, layout.width, layout.height);
    return {width, std::move(layout), coverage};
}

constexpr AtlasPosition kNone{kNotPlaced, kNotPlaced};

TEST(Placement, hundredTallGlyphsGrowTheAtlasPastItsWidth) {
    const std::vector<GlyphSize> sorted(100, GlyphSize{1, 100});
    const Layout result = layOut(sorted, 10);
    EXPECT_EQ(result.width, 128u);
    EXPECT_EQ(result.layout.height, 1100u);
    EXPECT_EQ(result.coverage, "7.10227");
    // Eleven padded glyphs per row; the 7 pixels left of each row are not
    // more than the padding and are dropped. The last entry goes first.
    for (std::size_t k = 0; k < 100; ++k) {
        const AtlasPosition expected{11 * (k % 11), 110 * (k / 11)};
        EXPECT_EQ(result.layout.positions[99 - k], expected) << "placed " << k;
    }
}

TEST(Placement, paddingZeroKeepsOnePixelPiecesAndAFullWidthRowHasNoRemainder) {
    // 64x2 fills its row; 63x1 leaves a 1x1 remainder that 1x1 then takes.
    Layout result = layOut({{1, 1}, {63, 1}, {64, 2}}, 0);
    EXPECT_EQ(result.width, 64u);
    EXPECT_EQ(result.layout.height, 3u);
    EXPECT_EQ(result.layout.positions, (Positions{{63, 2}, {0, 2}, {0, 0}}));
    EXPECT_EQ(result.coverage, "100");

    // 4x3 in the 60x4 remainder of 4x4's row leaves a bottom piece 1 pixel
    // tall, which is kept; 60x1 skips the right piece (56 wide) for it.
    result = layOut({{60, 1}, {4, 3}, {4, 4}}, 0);
    EXPECT_EQ(result.layout.height, 4u);
    EXPECT_EQ(result.layout.positions, (Positions{{4, 3}, {4, 0}, {0, 0}}));
}

TEST(Placement, piecesNoLargerThanThePaddingAreDropped) {
    // Padding 1. 3x3 opens a row {4,0,60,4}. 2x2 (padded 3x3) takes it: the
    // bottom piece is 1 tall and dropped, the right one is {7,0,57,3}. 1x1
    // (padded 2x2) takes that: right {9,0,55,2}, bottom {7,2,57,1} dropped.
    // Another 1x1 fits the right piece; a dropped bottom piece would have
    // been listed first and the glyph would sit at (7, 2) instead.
    const Layout result = layOut({{1, 1}, {1, 1}, {2, 2}, {3, 3}}, 1);
    EXPECT_EQ(result.layout.height, 4u);
    EXPECT_EQ(result.layout.positions, (Positions{{9, 0}, {7, 0}, {4, 0}, {0, 0}}));
}

TEST(Placement, largePaddingDrivesTheWidth) {
    const Layout result = layOut({{10, 10}, {10, 10}, {10, 10}}, 100);
    EXPECT_EQ(result.width, 128u);
    // 110 + 110 > 128: one glyph per row.
    EXPECT_EQ(result.layout.height, 330u);
    EXPECT_EQ(result.layout.positions, (Positions{{0, 220}, {0, 110}, {0, 0}}));
}

TEST(Placement, glyphsWithoutPixelsTakeNoSpaceButCountForTheWidth) {
    // A 100 pixel wide glyph without rows still needs a 128 pixel atlas.
    Layout result = layOut({{100, 0}, {2, 2}}, 0);
    EXPECT_EQ(result.width, 128u);
    EXPECT_EQ(result.layout.positions, (Positions{kNone, {0, 0}}));
    EXPECT_EQ(result.layout.height, 2u);

    result = layOut({{0, 0}, {5, 0}, {0, 7}}, 3);
    EXPECT_EQ(result.width, 64u);
    EXPECT_EQ(result.layout.positions, (Positions{kNone, kNone, kNone}));
    EXPECT_EQ(result.layout.height, 0u);
    EXPECT_EQ(result.coverage, "0");

    result = layOut({}, 0);
    EXPECT_EQ(result.width, 64u);
    EXPECT_TRUE(result.layout.positions.empty());
    EXPECT_EQ(result.layout.height, 0u);
    EXPECT_EQ(result.coverage, "0");
}

TEST(Placement, largestPaddingIsComputedWithoutWrapping) {
    const std::uint32_t padding = 4294967295u;
    const Layout result = layOut({{1, 1}, {1, 1}}, padding);
    EXPECT_EQ(result.width, 4294967296ull);
    // Each padded glyph is exactly as wide as the atlas: two rows.
    EXPECT_EQ(result.layout.positions, (Positions{{0, 4294967296ull}, {0, 0}}));
    EXPECT_EQ(result.layout.height, 8589934592ull);
}

// The indexed first-fit search must give exactly the positions of the plain
// scan, on realistic font mixes and on inputs built to strain the index.
void sortForPlacement(std::vector<GlyphSize>& sizes) {
    std::stable_sort(sizes.begin(), sizes.end(), [](const GlyphSize& a, const GlyphSize& b) {
        return a.height != b.height ? a.height < b.height : a.width < b.width;
    });
}

std::uint64_t widthFor(const std::vector<GlyphSize>& sizes, std::uint32_t padding) {
    return chooseAtlasWidth(totalGlyphArea(sizes), maxGlyphWidth(sizes), padding);
}

void expectSameLayout(const std::vector<GlyphSize>& sizes, std::uint32_t padding,
                      std::uint64_t width, const std::string& what) {
    const Packing fast = placeGlyphs(sizes, padding, width);
    const Packing reference = placeGlyphsReference(sizes, padding, width);
    ASSERT_EQ(fast.width, reference.width) << what;
    ASSERT_EQ(fast.height, reference.height) << what;
    ASSERT_EQ(fast.positions.size(), reference.positions.size()) << what;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        ASSERT_EQ(fast.positions[i].x, reference.positions[i].x) << what << ", glyph " << i;
        ASSERT_EQ(fast.positions[i].y, reference.positions[i].y) << what << ", glyph " << i;
    }
}

std::vector<GlyphSize> randomSizes(std::mt19937& random, std::size_t count, std::uint32_t maxWidth,
                                   std::uint32_t maxHeight, int zeroPercent) {
    std::uniform_int_distribution<std::uint32_t> w(1, maxWidth), h(1, maxHeight);
    std::uniform_int_distribution<int> percent(0, 99);
    std::vector<GlyphSize> sizes(count);
    for (GlyphSize& s : sizes) {
        s = {w(random), h(random)};
        if (percent(random) < zeroPercent) (percent(random) < 50 ? s.width : s.height) = 0;
    }
    sortForPlacement(sizes);
    return sizes;
}

// Glyph sets as fonts give them: per size, glyphs a little narrower and
// lower than the size, spaces without pixels, a few wide ones.
std::vector<GlyphSize> fontLikeSizes(std::mt19937& random, std::uint32_t firstSize,
                                     std::uint32_t lastSize) {
    std::vector<GlyphSize> sizes;
    for (std::uint32_t size = firstSize; size <= lastSize; ++size) {
        std::uniform_int_distribution<std::uint32_t> w(1, size), h(1, size + size / 4);
        for (int c = 0; c < 95; ++c) sizes.push_back(c == 0 ? GlyphSize{0, 0} : GlyphSize{w(random), h(random)});
    }
    sortForPlacement(sizes);
    return sizes;
}

TEST(PlacementEquivalence, RandomMixes) {
    struct Mix {
        const char* name;
        std::size_t count;
        std::uint32_t maxWidth, maxHeight;
        int zeroPercent;
    };
    const Mix mixes[] = {
        {"small", 95, 20, 24, 5},       {"medium", 2400, 40, 48, 3},
        {"squat", 3000, 120, 6, 0},     {"tall", 3000, 6, 120, 0},
        {"tiny", 4000, 3, 3, 10},       {"wide range", 2000, 300, 300, 2},
        {"one row", 500, 64, 1, 0},     {"few", 7, 50, 50, 30},
    };
    std::mt19937 random(20240611);
    for (const Mix& mix : mixes) {
        for (std::uint32_t padding : {0u, 1u, 2u, 5u, 17u}) {
            for (int round = 0; round < 4; ++round) {
                const std::vector<GlyphSize> sizes =
                    randomSizes(random, mix.count, mix.maxWidth, mix.maxHeight, mix.zeroPercent);
                const std::uint64_t width = widthFor(sizes, padding);
                const std::string what = std::string(mix.name) + ", padding " +
                                         std::to_string(padding) + ", round " + std::to_string(round);
                expectSameLayout(sizes, padding, width, what);
                // A wider atlas than the search picks leaves long free rows.
                expectSameLayout(sizes, padding, width * 4, what + ", wide");
            }
        }
    }
}

TEST(PlacementEquivalence, FontLikeSets) {
    std::mt19937 random(7);
    for (std::uint32_t padding : {0u, 2u, 4u}) {
        const std::vector<GlyphSize> sizes = fontLikeSizes(random, 8, 58);  // 255 sets' worth
        expectSameLayout(sizes, padding, widthFor(sizes, padding),
                         "font-like, padding " + std::to_string(padding));
    }
}

TEST(PlacementEquivalence, AdversarialShapes) {
    struct Case {
        const char* name;
        std::vector<GlyphSize> sizes;
        std::uint32_t padding;
    };
    std::vector<Case> cases;
    {
        // One height, widths in every order: only the width search decides.
        std::vector<GlyphSize> s;
        for (std::uint32_t w = 1; w <= 600; ++w) s.push_back({(w * 37) % 61 + 1, 9});
        cases.push_back({"equal heights", s, 1});
    }
    {
        // Heights falling one by one: every bottom piece waits, then fits.
        std::vector<GlyphSize> s;
        for (std::uint32_t h = 1; h <= 300; ++h) {
            for (std::uint32_t k = 0; k < 3; ++k) s.push_back({(h * 13 + k * 7) % 50 + 1, h});
        }
        cases.push_back({"falling heights", s, 0});
    }
    {
        // A few huge glyphs over many 1x1 ones: long lists of tiny pieces.
        std::vector<GlyphSize> s(5000, GlyphSize{1, 1});
        for (std::uint32_t k = 0; k < 8; ++k) s.push_back({200 + k * 30, 150 + k * 20});
        cases.push_back({"huge and tiny", s, 0});
        cases.push_back({"huge and tiny, padded", s, 3});
    }
    {
        // Glyphs as wide as the atlas allows leave no row remainder.
        std::vector<GlyphSize> s;
        for (std::uint32_t k = 0; k < 200; ++k) s.push_back({k % 3 == 0 ? 62u : 1 + k % 61, 1 + k % 7});
        cases.push_back({"full-width rows", s, 2});
    }
    {
        // Pieces exactly as large as the padding are dropped, one larger kept.
        std::vector<GlyphSize> s;
        for (std::uint32_t k = 0; k < 400; ++k) s.push_back({4 + k % 3, 4 + (k / 3) % 3});
        cases.push_back({"padding-sized pieces", s, 2});
    }
    {
        // Only glyphs without pixels: nothing is placed.
        std::vector<GlyphSize> s = {{0, 0}, {0, 7}, {9, 0}, {0, 0}};
        cases.push_back({"no pixels", s, 1});
        cases.push_back({"nothing", {}, 0});
    }
    for (Case& c : cases) {
        sortForPlacement(c.sizes);
        expectSameLayout(c.sizes, c.padding, widthFor(c.sizes, c.padding), c.name);
    }
}

TEST(PlacementEquivalence, LongFreeLists) {
    // Rows whose remainders are too narrow for most later glyphs pile up
    // hundreds of free rectangles; glyphs then take them from the middle of
    // the list, and lower bottom pieces wait for their turn.
    std::mt19937 random(4242);
    struct Mix {
        const char* name;
        std::uint32_t minWidth, maxWidth, maxHeight;
        std::uint64_t atlasWidth;
        std::size_t count;
    };
    const Mix mixes[] = {
        {"wide over half", 520, 1000, 40, 1024, 3000},
        {"wide and narrow", 1, 1000, 60, 1024, 4000},
        {"quarter widths", 200, 300, 200, 1024, 3000},
        {"just over half", 513, 530, 8, 1024, 2000},
    };
    for (const Mix& mix : mixes) {
        for (std::uint32_t padding : {0u, 3u}) {
            std::uniform_int_distribution<std::uint32_t> w(mix.minWidth, mix.maxWidth),
                h(1, mix.maxHeight);
            std::vector<GlyphSize> sizes(mix.count);
            for (GlyphSize& s : sizes) s = {w(random), h(random)};
            sortForPlacement(sizes);
            expectSameLayout(sizes, padding, mix.atlasWidth,
                             std::string(mix.name) + ", padding " + std::to_string(padding));
        }
    }
}

TEST(PlacementEquivalence, InputNotTallestFirstIsOrderedByTheLayout) {
    // Out of order the indexed search cannot be used and refuses the input;
    // the layout orders any input first, giving the plain scan's positions
    // of the ordered glyphs, each back at its glyph's place in the input.
    std::mt19937 random(99);
    for (int round = 0; round < 20; ++round) {
        std::vector<GlyphSize> sizes = randomSizes(random, 300, 30, 30, 5);
        std::shuffle(sizes.begin(), sizes.end(), random);
        const std::string what = "shuffled, round " + std::to_string(round);
        bool lowered = false;
        for (std::size_t i = 1; i < sizes.size(); ++i) lowered |= sizes[i - 1].height > sizes[i].height;
        if (lowered) {
            EXPECT_THROW(placeGlyphs(sizes, 1, widthFor(sizes, 1)), std::invalid_argument) << what;
        }

        const AtlasLayout layout = layOutAtlas(sizes, 1);
        std::vector<GlyphSize> ordered;
        for (std::size_t index : layout.order) ordered.push_back(sizes[index]);
        const Packing reference = placeGlyphsReference(ordered, 1, widthFor(sizes, 1));
        ASSERT_EQ(layout.width, reference.width) << what;
        ASSERT_EQ(layout.height, reference.height) << what;
        for (std::size_t k = 0; k < ordered.size(); ++k) {
            ASSERT_EQ(layout.positions[layout.order[k]].x, reference.positions[k].x) << what << ", glyph " << k;
            ASSERT_EQ(layout.positions[layout.order[k]].y, reference.positions[k].y) << what << ", glyph " << k;
        }
    }
}

}  // namespace
