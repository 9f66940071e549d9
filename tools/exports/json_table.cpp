/*
 * Writes an atlas's glyph table as JSON straight to a stream, one set per line and one glyph per
 * line. jsonString turns the image file and set names into string literals: valid UTF-8 is kept as
 * it is, and every other byte is escaped as the code point of the same value, 0 to 255.
 */
#include "exports/json_table.hpp"

#include <cstdio>

namespace {

// Length of the UTF-8 sequence starting at `i`, or 0 when it is not one.
std::size_t utf8Length(const std::string& s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    // The lead byte sets the expected length; continuation bytes (0x80 to 0xBF), 0xC0 and 0xC1
    // give 0, as does a sequence that would run past the end of the string.
    std::size_t n = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    }
    // Each check rejects a well-formed byte pattern that is no valid code point: E0 80 80 would be
    // U+0000 written overlong, ED A0 80 the surrogate U+D800, and F4 90 80 80 the value U+110000.
    const unsigned second = byte(i + 1);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)) {
        return 0;  // overlong, surrogate or beyond U+10FFFF
    }
    return n;
}

}  // namespace

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t n = utf8Length(text, i);
            if (n != 0) {
                out.append(text, i, n);
                i += n;
                continue;
            }
        }
        char escape[8];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    return out + "\"";
}

void writeJson(const glyphkiln::Atlas& atlas, std::ostream& out) {
    out << "{\"format\":\"" << (atlas.format == glyphkiln::Format::Container ? "ovx" : "raw")
        << "\",\"image\":" << jsonString(atlas.imageFile) << ",\"width\":" << atlas.image.width
        << ",\"height\":" << atlas.image.height << ",\"sets\":[";
    for (std::size_t s = 0; s < atlas.sets.size(); ++s) {
        const glyphkiln::GlyphSet& set = atlas.sets[s];
        out << (s ? "," : "") << "\n{\"name\":" << jsonString(set.name);
        const glyphkiln::FontFacts& fact = set.facts;
        // Metrics, kerning and missing are written only for known facts, so a reader must treat
        // all three keys as optional.
        if (fact.known) {
            out << ",\"metrics\":{\"ascender\":" << fact.metrics.ascender << ",\"descender\":"
                << fact.metrics.descender << ",\"lineHeight\":" << fact.metrics.lineHeight << "},\"kerning\":[";
            for (std::size_t k = 0; k < fact.kerning.size(); ++k) {
                const glyphkiln::KerningPair& pair = fact.kerning[k];
                // unsigned{...} makes an 8-bit code print as a number rather than as a character.
                out << (k ? "," : "") << "{\"first\":" << unsigned{pair.first} << ",\"second\":"
                    << unsigned{pair.second} << ",\"amount\":" << pair.amount << "}";
            }
            out << "],\"missing\":[";
            for (std::size_t m = 0; m < fact.missing.size(); ++m) out << (m ? "," : "") << unsigned{fact.missing[m]};
            out << "]";
        }
        out << ",\"glyphs\":[";
        for (std::size_t i = 0; i < set.glyphs.size(); ++i) {
            const glyphkiln::Glyph& g = set.glyphs[i];
            out << (i ? "," : "") << "\n {\"code\":" << unsigned{g.character} << ",\"x\":" << g.x
                << ",\"y\":" << g.y << ",\"width\":" << g.width << ",\"height\":" << g.height
                << ",\"left\":" << g.left << ",\"top\":" << g.top << ",\"advance\":" << g.advance << "}";
        }
        out << "]}";
    }
    out << "]}\n";
}
