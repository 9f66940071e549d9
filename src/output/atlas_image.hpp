// Composing the atlas image: width x height coverage bytes, 0 where no
// glyph has ink, each glyph's bitmap copied row by row to its place.
#pragma once

#include <cstdint>

#include "output/atlas_table.hpp"
#include "output/byte_writer.hpp"

// Copies the bitmap of every glyph of `table` that has its pixels to its
// place in `image`, which holds table.width x table.height bytes, all 0.
// The rectangles must lie inside the image, as the layout guarantees.
void composeAtlasImage(std::uint8_t* image, const AtlasTable& table);

// Appends u32 width, u32 height and the image to `out` (which may already
// hold a header): the image `ready` (table.width x table.height bytes) when
// given, else composed from the table's glyphs.
void appendAtlasImage(Bytes& out, const AtlasTable& table, const std::uint8_t* ready = nullptr);
