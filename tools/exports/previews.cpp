#include "previews.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

void setColour(std::size_t index, std::uint8_t rgb[3]) {
    // Hues a golden angle apart never repeat and stay far from their
    // neighbours; the value alternates so that close hues still differ.
    const double hue = std::fmod(static_cast<double>(index) * 137.508, 360.0) / 60.0;
    const double value = index % 2 == 0 ? 1.0 : 0.8;
    const double x = value * (1.0 - std::fabs(std::fmod(hue, 2.0) - 1.0));
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(hue)) {
        case 0: r = value, g = x; break;
        case 1: r = x, g = value; break;
        case 2: g = value, b = x; break;
        case 3: g = x, b = value; break;
        case 4: r = x, b = value; break;
        default: r = value, b = x; break;
    }
    rgb[0] = static_cast<std::uint8_t>(std::lround(r * 255));
    rgb[1] = static_cast<std::uint8_t>(std::lround(g * 255));
    rgb[2] = static_cast<std::uint8_t>(std::lround(b * 255));
}

std::vector<std::uint8_t> boxesImage(const glyphkiln::Atlas& atlas) {
    const glyphkiln::Image& image = atlas.image;
    std::vector<std::uint8_t> rgb(image.pixels.size() * 3);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = image.pixels[i];
    }
    const auto paint = [&](std::uint32_t column, std::uint32_t row, const std::uint8_t colour[3]) {
        std::uint8_t* p = &rgb[3 * (std::size_t{row} * image.width + column)];
        p[0] = colour[0], p[1] = colour[1], p[2] = colour[2];
    };
    for (std::size_t s = 0; s < atlas.sets.size(); ++s) {
        std::uint8_t colour[3];
        setColour(s, colour);
        for (const glyphkiln::Glyph& g : atlas.sets[s].glyphs) {
            if (!g.hasPixels()) continue;
            // The outline runs along the bitmap's own border pixels: the
            // padding between glyphs may be 0, and the atlas edge is near.
            const std::uint32_t right = g.x + g.width - 1u, bottom = g.y + g.height - 1u;
            for (std::uint32_t c = g.x; c <= right; ++c) paint(c, g.y, colour), paint(c, bottom, colour);
            for (std::uint32_t r = g.y; r <= bottom; ++r) paint(g.x, r, colour), paint(right, r, colour);
        }
    }
    return rgb;
}

std::int32_t kerningBetween(const std::vector<KerningPair>& pairs, std::uint8_t first, std::uint8_t second) {
    const auto found = std::lower_bound(pairs.begin(), pairs.end(), KerningPair{first, second, 0},
                                        [](const KerningPair& a, const KerningPair& b) {
                                            return a.first != b.first ? a.first < b.first : a.second < b.second;
                                        });
    return found != pairs.end() && found->first == first && found->second == second ? found->amount : 0;
}

namespace {

// One glyph of the laid-out text: where its pen origin is, in pixels from
// pen position 0 on line 0's baseline (rows downwards).
struct Placed {
    const glyphkiln::Glyph* glyph;
    std::int64_t penX, baselineY;
};

}  // namespace

RenderedText renderText(const glyphkiln::GlyphSet& set, const glyphkiln::Image& atlas,
                        const std::string& text, const FontFacts* facts) {
    // Without facts: one line, no kerning, and the baseline alone bounds it.
    const FaceLineMetrics metrics = facts ? facts->metrics : FaceLineMetrics{};
    std::vector<Placed> placed;
    std::int64_t pen = 0, line = 0, maxPen = 0;
    const glyphkiln::Glyph* previous = nullptr;
    for (char c : text) {
        const auto character = static_cast<std::uint8_t>(c);
        if (facts != nullptr && c == '\n') {
            if (previous != nullptr) pen += previous->advance;
            maxPen = std::max(maxPen, pen);
            pen = 0, previous = nullptr, ++line;
            continue;
        }
        const glyphkiln::Glyph* glyph = set.find(character);
        if (glyph == nullptr) {
            throw std::runtime_error("the set " + set.name + " has no glyph for [ " + std::string(1, c) + " ]");
        }
        if (previous != nullptr) {
            pen += previous->advance;
            if (facts != nullptr) pen += kerningBetween(facts->kerning, previous->character, character);
        }
        placed.push_back({glyph, pen, line * metrics.lineHeight});
        previous = glyph;
    }
    if (previous != nullptr) pen += previous->advance;
    maxPen = std::max(maxPen, pen);

    // Extent around pen position 0 and line 0's baseline.
    std::int64_t minX = 0, maxX = maxPen;
    std::int64_t minY = -std::int64_t{metrics.ascender}, maxY = line * metrics.lineHeight - metrics.descender;
    for (const Placed& p : placed) {
        const glyphkiln::Glyph* g = p.glyph;
        if (!g->hasPixels()) continue;
        minX = std::min(minX, p.penX + g->left);
        maxX = std::max(maxX, p.penX + g->left + g->width);
        minY = std::min(minY, p.baselineY - g->top);
        maxY = std::max(maxY, p.baselineY - g->top + g->height);
    }
    // Degenerate metrics (a descender above the ascender) still give no
    // negative size.
    maxY = std::max(maxY, minY);

    // A long text of wide glyphs could ask for gigabytes; no line needs that.
    constexpr std::int64_t kMaxPixels = std::int64_t{1} << 28;
    const std::int64_t width = maxX - minX, height = maxY - minY;
    if (height != 0 && width > kMaxPixels / height) {  // width * height, without overflow
        throw std::runtime_error("the rendered text would be " + std::to_string(width) + "x" +
                                 std::to_string(height) + " pixels, more than " +
                                 std::to_string(kMaxPixels) + " pixels in all");
    }

    RenderedText out;
    out.originX = -minX;
    out.baseline = -minY;
    out.image.width = static_cast<std::uint32_t>(width);
    out.image.height = static_cast<std::uint32_t>(height);
    out.image.pixels.assign(std::size_t{out.image.width} * out.image.height, 0);
    for (const Placed& p : placed) {
        const glyphkiln::Glyph* g = p.glyph;
        if (!g->hasPixels()) continue;
        const std::int64_t column = out.originX + p.penX + g->left;
        const std::int64_t row = out.baseline + p.baselineY - g->top;
        for (std::uint32_t r = 0; r < g->height; ++r) {
            for (std::uint32_t c = 0; c < g->width; ++c) {
                std::uint8_t& target = out.image.pixels[static_cast<std::size_t>(
                    (row + r) * out.image.width + column + c)];
                target = std::max(target, atlas.at(g->x + c, g->y + r));
            }
        }
    }
    return out;
}
