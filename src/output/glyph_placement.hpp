// A glyph's place in the atlas: the writers' input record.
#pragma once

#include <cstdint>

#include "support/glyph_records.hpp"

struct GlyphPlacement {
    std::uint64_t x = 0;  // left column of the bitmap; 0xFFFFFFFF without pixels
    std::uint64_t y = 0;  // top row of the bitmap (row 0 is the first); 0xFFFFFFFF without pixels
    const zor::GlyphData* glyph = nullptr;  // not owned; the registry holds it
    const zor::GlyphSet* set = nullptr;     // the set holding the glyph: sets of equal names stay apart
};
