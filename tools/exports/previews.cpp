/*
 * Makes two pictures from a loaded atlas. boxesImage copies the grey atlas into RGB and outlines
 * each glyph that has pixels in a colour that setColour picks from its set's index. renderText
 * lets glyphkiln::layoutText place the text, refuses it when a character is missing or the picture
 * would exceed 2^28 pixels, then copies each placed glyph's rectangle out of the atlas.
 */
#include "exports/previews.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "glyphkiln/text_layout.hpp"

void setColour(std::size_t index, std::uint8_t rgb[3]) {
    // Hues a golden angle apart never repeat and stay far from their
    // neighbours; the value alternates so that close hues still differ.
    const double hue = std::fmod(static_cast<double>(index) * 137.508, 360.0) / 60.0;
    const double value = index % 2 == 0 ? 1.0 : 0.8;
    // This is HSV to RGB at full saturation: x is the channel that rises or falls across the
    // sextant.
    const double x = value * (1.0 - std::fabs(std::fmod(hue, 2.0) - 1.0));
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(hue)) {
        case 0: r = value, g = x; break;
        case 1: r = x, g = value; break;
        case 2: g = value, b = x; break;
        case 3: g = x, b = value; break;
        case 4: r = x, b = value; break;
        // Sextant 5, the last.
        default: r = value, b = x; break;
    }
    rgb[0] = static_cast<std::uint8_t>(std::lround(r * 255));
    rgb[1] = static_cast<std::uint8_t>(std::lround(g * 255));
    rgb[2] = static_cast<std::uint8_t>(std::lround(b * 255));
}

std::vector<std::uint8_t> boxesImage(const glyphkiln::Atlas& atlas) {
    const glyphkiln::Image& image = atlas.image;
    // The atlas has one grey byte per pixel, spread to three equal bytes.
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
            // Sets are outlined in order, so where border pixels of two sets' glyphs meet, the
            // later set's colour shows.
            for (std::uint32_t c = g.x; c <= right; ++c) paint(c, g.y, colour), paint(c, bottom, colour);
            for (std::uint32_t r = g.y; r <= bottom; ++r) paint(g.x, r, colour), paint(right, r, colour);
        }
    }
    return rgb;
}

RenderedText renderText(const glyphkiln::GlyphSet& set, const glyphkiln::Image& atlas, const std::string& text) {
    // Latin-1 makes each byte of the text one character.
    const glyphkiln::TextLayout layout = glyphkiln::layoutText(set, text, glyphkiln::TextEncoding::Latin1);
    if (!layout.missing.empty()) {
        // Only the first missing character is named; its code goes back to a byte to go into the
        // message.
        const auto first = static_cast<char>(layout.missing.front());  // a Latin-1 byte
        throw std::runtime_error("the set " + set.name + " has no glyph for [ " + std::string(1, first) + " ]");
    }

    // A long text of wide glyphs could ask for gigabytes; no line needs that.
    constexpr std::int64_t kMaxPixels = std::int64_t{1} << 28;
    const std::int64_t width = layout.width, height = layout.height;
    // Dividing avoids the product: height 1000 allows a width of up to 268435. A zero height skips
    // the test and gives an empty image.
    if (height != 0 && width > kMaxPixels / height) {  // width * height, without overflow
        throw std::runtime_error("the rendered text would be " + std::to_string(width) + "x" +
                                 std::to_string(height) + " pixels, more than " +
                                 std::to_string(kMaxPixels) + " pixels in all");
    }

    RenderedText out;
    out.originX = layout.originX;
    out.baseline = layout.baseline;
    out.image.width = static_cast<std::uint32_t>(width);
    out.image.height = static_cast<std::uint32_t>(height);
    // Zero is no coverage, the background behind every glyph.
    out.image.pixels.assign(std::size_t{out.image.width} * out.image.height, 0);
    for (const glyphkiln::PlacedGlyph& g : layout.glyphs) {
        for (std::uint32_t r = 0; r < g.height; ++r) {
            const std::uint8_t* from = &atlas.pixels[std::size_t{g.atlasY + r} * atlas.width + g.atlasX];
            std::uint8_t* to = &out.image.pixels[(std::size_t(g.y) + r) * out.image.width + std::size_t(g.x)];
            // Taking the larger value keeps overlapping glyphs, such as kerned pairs, from erasing
            // each other's ink.
            for (std::uint32_t c = 0; c < g.width; ++c) to[c] = std::max(to[c], from[c]);
        }
    }
    return out;
}
