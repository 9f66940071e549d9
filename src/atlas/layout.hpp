// The layout of one atlas over plain glyph sizes: the order the glyphs are
// placed in, the atlas width, each glyph's position and the coverage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "atlas/placement.hpp"

struct AtlasLayout {
    std::vector<AtlasPosition> positions;  // one per glyph, in the order given
    std::vector<std::size_t> order;  // indices of the glyphs as placed: ascending by height,
                                     // then width; equal sizes in the order given
    std::uint64_t width = 0;         // a power of two, at least 64
    std::uint64_t height = 0;        // bottom edge of the last row
    float coverage = 0;              // percent of the atlas covered by glyph pixels
};

// Orders `glyphs` (as gathered), chooses the width and places them.
AtlasLayout layOutAtlas(const std::vector<GlyphSize>& glyphs, std::uint32_t padding);

// The smallest power of two, at least 64, that is at least
// padding + maxWidth and whose square is at least totalArea.
std::uint64_t chooseAtlasWidth(std::uint64_t totalArea, std::uint64_t maxWidth,
                               std::uint32_t padding);

// The sum of width x height over `sizes`, and their greatest width.
std::uint64_t totalGlyphArea(const std::vector<GlyphSize>& sizes);
std::uint64_t maxGlyphWidth(const std::vector<GlyphSize>& sizes);

// Share of the atlas covered by glyph pixels, in percent, as printed in the
// report; 0 for an atlas without rows.
float atlasCoverage(std::uint64_t totalArea, std::uint64_t width, std::uint64_t height);
