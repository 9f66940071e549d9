/*
 * Lays out an atlas in three steps: it orders the glyph indices by height and then width, places
 * the reordered sizes with placeGlyphs at a width from chooseAtlasWidth, and writes each position
 * back under the glyph's original index. The area, widest-width and coverage helpers feed and
 * report that layout.
 */
#include "atlas/layout.hpp"

#include <algorithm>

namespace {

// Indices of `glyphs` ascending by height, then width. Compact keys are
// sorted, and the gathered position breaks ties, so equal glyphs keep
// their gathered order on every platform.
std::vector<std::size_t> placementOrder(const std::vector<GlyphSize>& glyphs) {
    struct Key {
        std::uint64_t size;  // height in the upper half, width in the lower
        std::size_t index;
    };
    std::vector<Key> keys;
    keys.reserve(glyphs.size());
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        // Both halves are 32-bit, so one comparison orders by height and then width: height 10
        // with width 5 gives 10·2^32+5, which sorts below height 10 with width 6 and below height
        // 11 with width 0.
        keys.push_back({std::uint64_t{glyphs[i].height} << 32 | glyphs[i].width, i});
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        // std::sort is not stable; breaking ties by index keeps equal sizes in their gathered
        // order.
        return a.size != b.size ? a.size < b.size : a.index < b.index;
    });
    std::vector<std::size_t> order;
    order.reserve(keys.size());
    for (const Key& key : keys) order.push_back(key.index);
    return order;
}

}  // namespace

AtlasLayout layOutAtlas(const std::vector<GlyphSize>& glyphs, std::uint32_t padding) {
    AtlasLayout layout;
    layout.order = placementOrder(glyphs);
    std::vector<GlyphSize> sorted;
    sorted.reserve(glyphs.size());
    for (std::size_t index : layout.order) sorted.push_back(glyphs[index]);

    const std::uint64_t area = totalGlyphArea(sorted);
    const Packing packing =
        placeGlyphs(sorted, padding, chooseAtlasWidth(area, maxGlyphWidth(sorted), padding));
    layout.positions.resize(glyphs.size());
    for (std::size_t k = 0; k < sorted.size(); ++k) {
        // packing.positions[k] belongs to sorted[k], which is glyph order[k].
        layout.positions[layout.order[k]] = packing.positions[k];
    }
    layout.width = packing.width;
    layout.height = packing.height;
    layout.coverage = atlasCoverage(area, layout.width, layout.height);
    return layout;
}

std::uint64_t chooseAtlasWidth(std::uint64_t totalArea, std::uint64_t maxWidth,
                               std::uint32_t padding) {
    const std::uint64_t widest = std::uint64_t{padding} + maxWidth;
    std::uint64_t width = 64;
    // Past 2^32 the square exceeds every 64-bit area, so it need not be formed.
    while (width < widest || (width <= 0xFFFFFFFFu && width * width < totalArea)) width *= 2;
    return width;
}

std::uint64_t totalGlyphArea(const std::vector<GlyphSize>& sizes) {
    std::uint64_t area = 0;
    for (const GlyphSize& s : sizes) area += std::uint64_t{s.width} * s.height;
    return area;
}

std::uint64_t maxGlyphWidth(const std::vector<GlyphSize>& sizes) {
    std::uint64_t widest = 0;
    for (const GlyphSize& s : sizes) widest = std::max<std::uint64_t>(widest, s.width);
    return widest;
}

float atlasCoverage(std::uint64_t totalArea, std::uint64_t width, std::uint64_t height) {
    // With no placed glyph the height stays 0, and this check avoids dividing by zero.
    if (width == 0 || height == 0) return 0.0f;
    const double coverage = static_cast<double>(totalArea) * 100.0 /
                            (static_cast<double>(width) * static_cast<double>(height));
    return static_cast<float>(coverage);
}
