// The first-fit shelf packer with guillotine cuts, over plain glyph sizes.
//
// Glyphs are given in ascending order (height, then width) and placed from
// the last to the first, tallest first. Each glyph takes the first free
// rectangle, in creation order, that holds it with its padding; the
// rectangle is cut into a piece right of the glyph (as tall as the padded
// glyph) and a piece below it (as wide as the rectangle). A glyph that fits
// nowhere opens a new row at the left edge below everything placed so far.
// All arithmetic is 64-bit, so no padding or size can make it wrap.
#pragma once

#include <cstdint>
#include <vector>

struct GlyphSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct AtlasPosition {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
};

// The position given to a glyph without pixels.
constexpr std::uint64_t kNotPlaced = 0xFFFFFFFFu;

struct Packing {
    std::vector<AtlasPosition> positions;  // one per glyph, in the order given
    std::uint64_t width = 0;               // as given
    std::uint64_t height = 0;              // bottom edge of the last row
};

// Places `sorted` (ascending by height, then width) into an atlas `width`
// pixels wide. Glyphs with a zero width or height get kNotPlaced. Finds
// each first fit in logarithmic time, so that even free lists that grow
// with the glyph count cost little. Throws std::invalid_argument when a
// glyph is lower than the one before it.
Packing placeGlyphs(const std::vector<GlyphSize>& sorted, std::uint32_t padding,
                    std::uint64_t width);
