#include "exports/atlas_padding.hpp"

#include <algorithm>

std::uint32_t atlasPadding(const glyphkiln::Atlas& atlas) {
    std::uint32_t lowestBottom = 0;
    bool anyPixels = false;
    for (const glyphkiln::GlyphSet& set : atlas.sets) {
        for (const glyphkiln::Glyph& g : set.glyphs) {
            if (!g.hasPixels()) continue;
            anyPixels = true;
            lowestBottom = std::max<std::uint32_t>(lowestBottom, std::uint32_t{g.y} + g.height);
        }
    }
    // The reader has checked that every rectangle lies inside the image.
    return anyPixels ? atlas.image.height - lowestBottom : 0;
}
