// The placement by a plain scan of the free list for every glyph: the
// definition that the program's indexed placeGlyphs is checked against.
// Quadratic once the free list grows long, and then far too slow for the
// program; also places glyphs given in any order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "atlas/placement.hpp"

inline Packing placeGlyphsReference(const std::vector<GlyphSize>& sorted, std::uint32_t padding,
                                    std::uint64_t width) {
    struct FreeRect {
        std::uint64_t x, y, width, height;
    };
    Packing packing;
    packing.width = width;
    packing.positions.resize(sorted.size());
    std::vector<FreeRect> freeList;
    for (std::size_t i = sorted.size(); i-- > 0;) {
        const GlyphSize& glyph = sorted[i];
        AtlasPosition& position = packing.positions[i];
        if (glyph.width == 0 || glyph.height == 0) {
            position = {kNotPlaced, kNotPlaced};
            continue;
        }
        const std::uint64_t wp = std::uint64_t{glyph.width} + padding;
        const std::uint64_t hp = std::uint64_t{glyph.height} + padding;
        const auto fit = std::find_if(freeList.begin(), freeList.end(), [&](const FreeRect& f) {
            return wp <= f.width && hp <= f.height;
        });
        if (fit != freeList.end()) {
            const FreeRect f = *fit;
            freeList.erase(fit);
            position = {f.x, f.y};
            if (f.width - wp > padding) freeList.push_back({f.x + wp, f.y, f.width - wp, hp});
            if (f.height - hp > padding) freeList.push_back({f.x, f.y + hp, f.width, f.height - hp});
        } else {
            position = {0, packing.height};
            if (wp < width) freeList.push_back({wp, packing.height, width - wp, hp});
            packing.height += hp;
        }
    }
    return packing;
}
