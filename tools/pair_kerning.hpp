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
#include <map>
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
    struct Candidates;
    const Candidates& candidatesFor(const std::vector<std::uint8_t>& characters);

    struct HbHandles;
    std::unique_ptr<HbHandles> hb;
    std::map<std::vector<std::uint8_t>, std::unique_ptr<Candidates>> candidates;
};
