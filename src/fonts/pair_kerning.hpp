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

#include "glyphkiln/atlas_reader.hpp"  // glyphkiln::KerningPair

// A 26.6 value rounded to whole pixels, half up, as FreeType rounds advances.
std::int32_t roundedPixels(std::int64_t value26_6);

// The kerning of one font file (face 0 of its bytes, which must outlive
// it). Finding the pairs is cheap per size: which pairs kern at all is
// worked out once per character set in font units, then only those pairs
// are shaped at each size.
//
// HarfBuzz (6.0.0) reports some refused allocations: a blob, face or font it
// could not make is its empty object, a buffer or set it could not grow says
// so, and hb_shape_full fails when it could not make the shape plan; each is
// checked where it happens and throws std::bad_alloc. Others it does not
// report, and nothing it offers shows them: what a face makes when first
// used and keeps (a table such as cmap, GPOS or kern, or its accelerator,
// which then stays empty; the list of a lookup's subtables, which then stays
// short; a shape plan's features and lookups, some of which are then
// missing), each of which silently changes the kerning. So every result is
// worked out twice, by two HarfBuzz faces and fonts of their own on the same
// bytes, and a difference throws std::bad_alloc. That shows a refusal that
// spoils one computation and not the other, as any single refused allocation
// does; it misses refusals that spoil both alike, as when every allocation
// of some size and up is refused. With the test and benchmark fonts that
// have kerning, the allocations HarfBuzz does not report are all under
// 4 KiB, and such a run could not have read the font's bytes (90 KiB and
// more) either. What HarfBuzz makes once per process and both share is
// checked on its own.
class PairKerning {
public:
    PairKerning(const unsigned char* data, std::size_t size);
    ~PairKerning();
    PairKerning(const PairKerning&) = delete;
    PairKerning& operator=(const PairKerning&) = delete;

    // The nonzero pairs of `characters` (ascending, distinct) at
    // `pixelSize`, ordered by first, then second.
    std::vector<glyphkiln::KerningPair> pairs(const std::vector<std::uint8_t>& characters, std::uint32_t pixelSize);

    // The 26.6 amount of one pair shaped alone at `pixelSize` (the
    // definition above, unrounded), for pairs that can not be read from a
    // longer sequence.
    std::int64_t shapedPairAmount(std::uint8_t first, std::uint8_t second, std::uint32_t pixelSize);

private:
    class Shaper;
    std::unique_ptr<Shaper> shaper;
    std::unique_ptr<Shaper> check;  // the second computation, compared with the first
};
