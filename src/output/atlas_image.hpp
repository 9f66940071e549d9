// Composing the atlas image: width x height coverage bytes, 0 where no
// glyph has ink, each glyph's bitmap copied row by row to its place.
#pragma once

#include <cstdint>
#include <vector>

#include "output/byte_writer.hpp"
#include "output/glyph_placement.hpp"

// Appends u32 width, u32 height and the image to `out` (which may already
// hold a header). Placements must lie inside the image, as the layout
// guarantees.
void appendAtlasImage(Bytes& out, std::uint32_t width, std::uint32_t height,
                      const std::vector<GlyphPlacement>& placements);
