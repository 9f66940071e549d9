// Kerning between the characters of a glyph set, as a text shaper applies
// it: HarfBuzz's GPOS pair positioning where the font has a kern feature
// there, its `kern` table otherwise.
//
// The amount of a pair (a, b) is how far the shaper moves b's glyph from
// where it stands with kerning off: the difference, kern on less kern off,
// of a's advance plus b's x offset less a's x offset, when a and b are
// shaped alone (Latin script, left to right, default language; ligatures
// and contextual alternates off, since an atlas draws every character with
// its own glyph). Font units are scaled to the pixel size as HarfBuzz scales
// them (scale = size x 64, no hinting adjustments), and the 26.6 result is
// rounded to whole pixels as FreeType rounds advances: (v + 32) >> 6.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// One kerning pair of a glyph set: the pen moves by `amount` extra pixels
// between `first` and `second` (negative: closer).
struct KerningPair {
    std::uint8_t first = 0;
    std::uint8_t second = 0;
    std::int32_t amount = 0;
};

inline bool operator==(const KerningPair& a, const KerningPair& b) {
    return a.first == b.first && a.second == b.second && a.amount == b.amount;
}

// A 26.6 value rounded to whole pixels, half up, as FreeType rounds advances.
std::int32_t roundedPixels(std::int64_t value26_6);

// The kerning of one font file (face 0 of its bytes, which must outlive
// it). Finding the pairs is cheap per size: which pairs kern at all is
// worked out once per character set in font units, then only those pairs
// are shaped at each size.
//
// HarfBuzz does not report a refused allocation: it goes on with an empty
// object in place of what it could not make (a blob, face or font, a table
// or accelerator it loads when first used, which then stays empty for that
// face, a shape plan). So every result is worked out twice, by two
// HarfBuzz faces and fonts of their own on the same bytes, and a difference
// throws std::bad_alloc: one refused allocation can not spoil both alike.
class PairKerning {
public:
    PairKerning(const unsigned char* data, std::size_t size);
    ~PairKerning();
    PairKerning(const PairKerning&) = delete;
    PairKerning& operator=(const PairKerning&) = delete;

    // The nonzero pairs of `characters` (ascending, distinct) at
    // `pixelSize`, ordered by first, then second.
    std::vector<KerningPair> pairs(const std::vector<std::uint8_t>& characters, std::uint32_t pixelSize);

    // The 26.6 amount of one pair shaped alone at `pixelSize` (the
    // definition above, unrounded), for pairs that can not be read from a
    // longer sequence.
    std::int64_t shapedPairAmount(std::uint8_t first, std::uint8_t second, std::uint32_t pixelSize);

private:
    class Shaper;
    std::unique_ptr<Shaper> shaper;
    std::unique_ptr<Shaper> check;  // the second, independent computation
};
