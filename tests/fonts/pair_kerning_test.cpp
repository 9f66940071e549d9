// The kerning of a font's character set at a size against HarfBuzz
// shaping every pair alone, and its rounding to whole pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fonts/pair_kerning.hpp"
#include "fonts/pair_shaper.hpp"
#include "support/scratch_dir.hpp"

namespace {

using fonts_test::PairShaper;
using glyphkiln::KerningPair;

// The font is required to carry both a GPOS kern feature and a legacy kern table; the loop asserts
// both before any pair is compared.
const std::string kBothTables = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";  // GPOS kern and a kern table
// The font is required to kern only through GPOS: the loop asserts that it has a GPOS kern feature
// and no kern table.
const std::string kGposOnly = "/usr/share/fonts/truetype/quicksand/Quicksand-Regular.ttf";

// All 256 byte values, so a case using them shapes 65,536 ordered pairs per size.
std::vector<std::uint8_t> allBytes() {
    std::vector<std::uint8_t> all;
    for (int c = 0; c < 256; ++c) all.push_back(static_cast<std::uint8_t>(c));
    return all;
}

// The 95 bytes from space through tilde.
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

        const std::string bytes = support_test::readBytes(c.font);
        PairKerning kerning(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        for (const unsigned size : c.sizes) {
            SCOPED_TRACE(c.font + " at " + std::to_string(size) + ", " + std::to_string(c.characters.size()) +
                         " characters");
            // Expected pairs are built with the first character in the outer loop and the second
            // in the inner loop, and zero amounts are dropped. pairs() must therefore return only
            // nonzero pairs, in this exact order.
            std::vector<KerningPair> expected;
            for (const std::uint8_t a : c.characters) {
                for (const std::uint8_t b : c.characters) {
                    const int amount = reference.pixels(a, b, size);
                    if (amount != 0) expected.push_back({a, b, amount});
                }
            }
            const std::vector<KerningPair> found = kerning.pairs(c.characters, size);
            // The sizes are compared first, so the indexed loop below can never read past the end
            // of either list.
            ASSERT_EQ(found.size(), expected.size());
            for (std::size_t i = 0; i < found.size(); ++i) {
                ASSERT_EQ(found[i], expected[i]) << "pair " << int(expected[i].first) << " " << int(expected[i].second)
                                                 << ": " << found[i].amount << " where " << expected[i].amount;
            }
            // Not a vacuous agreement: the well-known pairs kern closer.
            if (size >= 13) {
                // This check runs only at sizes of 13 and up, so it skips 7, 8 and 9.
                for (const char* pair : {"AV", "To"}) {
                    const auto kerned = std::find_if(found.begin(), found.end(), [&](const KerningPair& p) {
                        return p.first == static_cast<std::uint8_t>(pair[0]) && p.second == static_cast<std::uint8_t>(pair[1]);
                    });
                    ASSERT_NE(kerned, found.end()) << pair;
                    // A negative amount draws the second glyph closer to the first.
                    EXPECT_LT(kerned->amount, 0) << pair;
                }
            }
        }
    }
}

// Half-way values round toward positive infinity. So 32 gives 1, but -32 gives 0, because
// floor((-32 + 32) / 64) is 0, and -33 gives -1.
TEST(Kerning, RoundsHalfUpAsFreeTypeRoundsAdvances) {
    const std::vector<std::pair<std::int64_t, std::int32_t>> cases = {
        {0, 0}, {31, 0}, {32, 1}, {95, 1}, {96, 2}, {-31, 0}, {-32, 0}, {-33, -1}, {-96, -1}, {-97, -2}, {-640, -10}};
    for (const auto& [value, pixels] : cases) EXPECT_EQ(roundedPixels(value), pixels) << value;
}

}  // namespace
