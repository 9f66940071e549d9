/*
 * Prints the inspector's text report: a line naming the descriptor, its format and image, a line
 * on size, glyph count and coverage, then per set a line of counts and value ranges, plus font
 * lines when the set's facts are known. Range keeps each metric's lowest and highest value as
 * glyphs are added and prints them compactly.
 */
#include "summary.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "support/character_text.hpp"

namespace {

// any stays false until the first add, which sets low and high to that value; later adds only
// widen them.
struct Range {
    std::int64_t low = 0, high = 0;
    bool any = false;
    void add(std::int64_t v) {
        low = any ? std::min(low, v) : v;
        high = any ? std::max(high, v) : v;
        any = true;
    }
    // Example: adds of 3, 7 and 5 print "3..7", only 5s print "5", and no adds print "-".
    std::string text() const {
        if (!any) return "-";
        return low == high ? std::to_string(low) : std::to_string(low) + ".." + std::to_string(high);
    }
};

}  // namespace

void printSummary(const glyphkiln::Atlas& atlas, std::ostream& out) {
    // Counted in 64 bits, as is each width times height product.
    std::uint64_t inked = 0, glyphs = 0;
    for (const glyphkiln::GlyphSet& set : atlas.sets) {
        glyphs += set.glyphs.size();
        for (const glyphkiln::Glyph& g : set.glyphs) inked += std::uint64_t{g.width} * g.height;
    }
    const std::uint64_t area = std::uint64_t{atlas.image.width} * atlas.image.height;
    char coverage[32];
    // Coverage is bitmap area over atlas area to one decimal: 65536 inked pixels in a 512x512
    // atlas print 25.0. An atlas of zero area prints 0.0 instead of dividing by zero.
    std::snprintf(coverage, sizeof coverage, "%.1f", area ? 100.0 * static_cast<double>(inked) / static_cast<double>(area) : 0.0);

    out << atlas.descriptorFile << ": valid "
        << (atlas.format == glyphkiln::Format::Container ? "ovx glyph descriptor" : "glyph text file")
        << ", image " << atlas.imageFile << "\n";
    out << "atlas " << atlas.image.width << "x" << atlas.image.height << " pixels, " << glyphs
        << " glyphs in " << atlas.sets.size() << " sets, " << coverage << "% covered by glyph bitmaps\n";
    for (std::size_t s = 0; s < atlas.sets.size(); ++s) {
        const glyphkiln::GlyphSet& set = atlas.sets[s];
        Range width, height, left, top, advance;
        std::size_t blank = 0;
        for (const glyphkiln::Glyph& g : set.glyphs) {
            // Glyphs without pixels count as blank and stay out of the width and height ranges,
            // but still give left, top and advance.
            if (g.hasPixels()) {
                width.add(g.width);
                height.add(g.height);
            } else {
                ++blank;
            }
            left.add(g.left);
            top.add(g.top);
            advance.add(g.advance);
        }
        out << "  " << set.name << ": " << set.glyphs.size() << " glyphs (" << blank
            << " without pixels), width " << width.text() << ", height " << height.text() << ", left "
            << left.text() << ", top " << top.text() << ", advance " << advance.text() << "\n";
        const glyphkiln::FontFacts& fact = set.facts;
        // A set whose facts are not known ends with its first line.
        if (!fact.known) continue;
        out << "    font: ascender " << fact.metrics.ascender << ", descender " << fact.metrics.descender
            << ", line height " << fact.metrics.lineHeight << ", " << fact.kerning.size() << " kerning pairs\n";
        if (!fact.missing.empty()) {
            out << "    the font has no glyph for " << fact.missing.size() << " of its characters (the atlas holds its placeholder):";
            for (const std::uint8_t c : fact.missing) out << " " << describeCharacter(c);
            out << "\n";
        }
    }
}
