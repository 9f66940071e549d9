// layoutText: the pen walked along the text, the box around what it placed.
#include "glyphkiln/text_layout.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <set>

namespace glyphkiln {
namespace {

constexpr std::uint32_t kLineFeed = 10;
// Stands for any byte that does not start a well-formed sequence; being above 0xFF, it is always
// missing.
constexpr std::uint32_t kReplacement = 0xFFFD;

// The code point at `i`, moving `i` past it (text_layout.hpp: the rules).
std::uint32_t nextUtf8(const std::string& text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    // Bytes 80..C1 and F5..FF give length 0, since they are continuation bytes or could only start
    // overlong or out-of-range forms.
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    // A sequence cut off by the text's end moves on by one byte only, so each continuation byte
    // after it decodes as its own U+FFFD.
    if (length == 0 || length > text.size() - i) {
        ++i;
        return kReplacement;
    }
    // Keeps the lead byte's payload bits: 5, 4 or 3 of them. Example: C3 A9 gives (0x03 << 6) |
    // 0x29 = 0xE9.
    std::uint32_t code = lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned next = byte(i + k);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        code = code << 6 | (next & 0x3Fu);
    }
    constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};  // the shortest form's range
    // Example: E0 80 80 decodes to 0, below 0x800, so it is overlong; F4 90 80 80 gives 0x110000,
    // beyond U+10FFFF.
    if (code < kLeast[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
        ++i;
        return kReplacement;
    }
    i += length;
    return code;
}

// The highest top plus the deepest reach below the baseline, over the
// glyphs with pixels, each at least 0.
std::int32_t inkHeight(const GlyphSet& set) {
    std::int32_t above = 0, below = 0;
    for (const Glyph& g : set.glyphs) {
        if (!g.hasPixels()) continue;
        above = std::max<std::int32_t>(above, g.top);
        // Example: top 17 and height 20 reach 3 rows below the baseline; a glyph lying wholly
        // above it adds nothing below.
        below = std::max<std::int32_t>(below, std::int32_t{g.height} - g.top);
    }
    return above + below;
}

// Orders by first character, then second, which is the order lower_bound in between relies on.
bool pairBefore(const KerningPair& a, const KerningPair& b) {
    return a.first != b.first ? a.first < b.first : a.second < b.second;
}

// The set's kerning pairs for lookups: its own list when ordered as
// FontFacts promises, an ordered copy otherwise (the first of equal pairs
// counts either way).
class KerningLookup {
public:
    explicit KerningLookup(const FontFacts& facts) : pairs(&facts.kerning) {
        if (!facts.known) {
            // Unknown facts give an empty list, so every pair kerns by 0.
            pairs = &ordered;
        } else if (!std::is_sorted(facts.kerning.begin(), facts.kerning.end(), pairBefore)) {
            ordered = facts.kerning;
            // A stable sort keeps equal pairs in list order, and lower_bound finds the first of
            // them.
            std::stable_sort(ordered.begin(), ordered.end(), pairBefore);
            pairs = &ordered;
        }
    }

    std::int32_t between(std::uint8_t first, std::uint8_t second) const {
        const auto found = std::lower_bound(pairs->begin(), pairs->end(), KerningPair{first, second, 0}, pairBefore);
        return found != pairs->end() && found->first == first && found->second == second ? found->amount : 0;
    }

private:
    // Points at the facts' own list, which must outlive the lookup, or at ordered.
    const std::vector<KerningPair>* pairs;
    std::vector<KerningPair> ordered;
};

// A placed glyph before the box is known: pen position 0 on line 0's
// baseline is (0, 0), rows counting downwards.
struct Placement {
    const Glyph* glyph;
    // 64 bits, so long lines of advances can not overflow before boxSide checks the box.
    std::int64_t x, y;
};

// Only pixels is checked; width and height just word the message.
std::int32_t boxSide(std::int64_t pixels, std::int64_t width, std::int64_t height) {
    if (pixels > std::numeric_limits<std::int32_t>::max()) {
        throw AtlasError("the text's box would be " + std::to_string(width) + "x" + std::to_string(height) +
                         " pixels, more than " + std::to_string(std::numeric_limits<std::int32_t>::max()) +
                         " a side");
    }
    return static_cast<std::int32_t>(pixels);
}

}  // namespace

TextLayout layoutText(const GlyphSet& set, const std::string& text, TextEncoding encoding) {
    std::array<const Glyph*, 256> byCode{};
    for (const Glyph& g : set.glyphs) {
        // The first glyph for a code wins, as in GlyphSet::find.
        if (byCode[g.character] == nullptr) byCode[g.character] = &g;
    }
    const LineMetrics metrics = set.facts.known ? set.facts.metrics : LineMetrics{0, 0, inkHeight(set)};
    const KerningLookup kerning(set.facts);

    TextLayout out;
    out.lineHeight = metrics.lineHeight;
    std::set<std::uint32_t> missing;
    std::vector<Placement> placed;
    std::int64_t pen = 0, baseline = 0;
    std::int64_t minX = 0, maxX = 0, minY = -std::int64_t{metrics.ascender};
    std::int64_t maxY = std::numeric_limits<std::int64_t>::min();  // the last line's descender joins at the end
    const Glyph* previous = nullptr;  // the line's last glyph so far
    // Adds the line's last advance so the box reaches where the line ends; an empty line leaves
    // pen at 0.
    const auto endLine = [&] {
        if (previous != nullptr) pen += previous->advance;
        maxX = std::max(maxX, pen);
    };
    for (std::size_t i = 0; i < text.size();) {
        const std::uint32_t code =
            encoding == TextEncoding::Utf8 ? nextUtf8(text, i) : static_cast<unsigned char>(text[i++]);
        if (code == kLineFeed) {
            endLine();
            pen = 0;
            // Clearing previous stops kerning and advancing across a line break.
            previous = nullptr;
            baseline += metrics.lineHeight;
            continue;
        }
        // Code points above 255, possible only in UTF-8, never have a glyph.
        const Glyph* glyph = code < byCode.size() ? byCode[code] : nullptr;
        if (glyph == nullptr) {
            // The set keeps each code once; out.missing keeps first-seen order.
            if (missing.insert(code).second) out.missing.push_back(code);
            continue;
        }
        // The pen moves only when the next glyph is found, so skipped characters leave their
        // neighbours kerned together. Example: advance 14 and kerning -2 move it 12.
        if (previous != nullptr) pen += previous->advance + kerning.between(previous->character, glyph->character);
        previous = glyph;
        // A glyph without pixels, such as a space, still moves the pen but is not placed.
        if (!glyph->hasPixels()) continue;
        // Rows count downwards: top 17 on baseline 0 puts the bitmap's first row at -17.
        const Placement p{glyph, pen + glyph->left, baseline - glyph->top};
        placed.push_back(p);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x + glyph->width);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y + glyph->height);
    }
    endLine();
    // Including minY keeps the height from going negative; empty text without facts gives a 0x0
    // box.
    maxY = std::max({maxY, baseline - metrics.descender, minY});

    out.width = boxSide(maxX - minX, maxX - minX, maxY - minY);
    out.height = boxSide(maxY - minY, maxX - minX, maxY - minY);
    // Shifting by -minX and -minY brings every placement to non-negative box coordinates.
    out.originX = static_cast<std::int32_t>(-minX);
    out.baseline = static_cast<std::int32_t>(-minY);
    out.glyphs.reserve(placed.size());
    for (const Placement& p : placed) {
        PlacedGlyph g;
        g.character = p.glyph->character;
        g.atlasX = p.glyph->x;
        g.atlasY = p.glyph->y;
        g.width = p.glyph->width;
        g.height = p.glyph->height;
        g.x = static_cast<std::int32_t>(p.x - minX);
        g.y = static_cast<std::int32_t>(p.y - minY);
        out.glyphs.push_back(g);
    }
    return out;
}

TextLayout layoutText(const Atlas& atlas, const std::string& setName, const std::string& text,
                      TextEncoding encoding) {
    const GlyphSet* set = atlas.findSet(setName);
    // Only the first set with this name is used.
    if (set == nullptr) throw AtlasError("the atlas has no glyph set named " + setName);
    return layoutText(*set, text, encoding);
}

}  // namespace glyphkiln
