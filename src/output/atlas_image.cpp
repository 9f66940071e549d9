/*
 * Copies glyph bitmaps into a zeroed coverage buffer, and appends a u32 width, a u32 height and
 * then the image to a byte stream, either copied from a ready image or composed from the table.
 */
#include "output/atlas_image.hpp"

#include <cstring>

void composeAtlasImage(std::uint8_t* image, const AtlasTable& table) {
    for (const TableSet& set : table.sets) {
        for (const TableGlyph& g : set.glyphs) {
            if (!g.hasPixels() || g.pixels == nullptr) continue;
            for (std::uint32_t r = 0; r < g.height; ++r) {
                // Row r of a glyph at (x, y) starts at byte (y+r)*width+x; in a 256-wide image,
                // row 2 of a glyph at (10, 4) starts at 1546.
                std::memcpy(image + (g.y + r) * table.width + g.x, g.pixels + std::size_t{r} * g.width, g.width);
            }
        }
    }
}

void appendAtlasImage(Bytes& out, const AtlasTable& table, const std::uint8_t* ready) {
    const std::size_t pixelBytes = static_cast<std::size_t>(table.width * table.height);
    out.reserve(out.size() + 8 + pixelBytes);
    putU32(out, static_cast<std::uint32_t>(table.width));
    putU32(out, static_cast<std::uint32_t>(table.height));
    if (ready != nullptr) {
        out.insert(out.end(), ready, ready + pixelBytes);
        return;
    }
    const std::size_t origin = out.size();
    out.resize(origin + pixelBytes, 0);
    composeAtlasImage(out.data() + origin, table);
}
