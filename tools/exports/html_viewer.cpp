/*
 * Builds the viewer page by splicing two blocks into the embedded page template at its data
 * marker: a JSON description of the atlas and its pixels compressed and base64 encoded. atlasJson
 * writes the atlas header and then each set through appendSet, which writes the name and a flat
 * glyph array and adds appendFacts only for sets whose facts are known. Every name passes through
 * jsonLatin1, so the JSON is plain ASCII and cannot close the script element that holds it.
 */
#include "exports/html_viewer.hpp"

#include <cstdio>
#include <initializer_list>
#include <stdexcept>

#include "exports/atlas_padding.hpp"
#include "files/deflate_base64.hpp"
#include "viewer_page.hpp"

namespace {

// The last component of a path: the page names files without the folders
// they lay in on the machine that made it.
std::string baseName(const std::string& path) {
#ifdef _WIN32
    // On Windows a backslash or a drive colon also ends a folder, so "C:fonts.ovx" gives
    // "fonts.ovx".
    const std::size_t slash = path.find_last_of("/\\:");
#else
    const std::size_t slash = path.find_last_of('/');
#endif
    // With no separator the whole path is the name; a path ending in a separator gives an empty
    // name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// `first` is shared across calls, so several calls build one flat array with no leading comma: two
// glyphs give "65,12,...,66,...", and the reader splits it by a fixed stride.
void appendNumbers(std::string& out, std::initializer_list<long> values, bool& first) {
    for (long v : values) {
        if (!first) out += ',';
        out += std::to_string(v);
        first = false;
    }
}

// Facts go as arrays: metrics as [ascender, descender, lineHeight], kerning as flat triples, so
// the pair (65,86,-2) gives [65,86,-2], and missing as a list of codes.
void appendFacts(std::string& out, const glyphkiln::FontFacts& facts) {
    const glyphkiln::LineMetrics& m = facts.metrics;
    out += ",\"facts\":{\"metrics\":[" + std::to_string(m.ascender) + "," + std::to_string(m.descender) + "," +
           std::to_string(m.lineHeight) + "],\"kerning\":[";
    bool first = true;
    for (const glyphkiln::KerningPair& pair : facts.kerning) appendNumbers(out, {pair.first, pair.second, pair.amount}, first);
    out += "],\"missing\":[";
    first = true;
    for (std::uint8_t c : facts.missing) appendNumbers(out, {c}, first);
    out += "]}";
}

void appendSet(std::string& out, const glyphkiln::GlyphSet& set) {
    out += "{\"name\":" + jsonLatin1(set.name) + ",\"glyphs\":[";
    bool first = true;
    // Eight numbers a glyph keep the table small: character, x, y, width,
    // height, left, top, advance.
    for (const glyphkiln::Glyph& g : set.glyphs) {
        appendNumbers(out, {g.character, g.x, g.y, g.width, g.height, g.left, g.top, g.advance}, first);
    }
    out += "]";
    // A set whose facts are not known gets no "facts" key at all.
    if (set.facts.known) appendFacts(out, set.facts);
    out += "}";
}

std::string atlasJson(const glyphkiln::Atlas& atlas) {
    // A container atlas names its image by namedImageFile as it stands; a raw one by the last
    // component of its image file.
    const std::string image =
        atlas.format == glyphkiln::Format::Container ? atlas.namedImageFile : baseName(atlas.imageFile);
    std::string out = "{\"descriptor\":" + jsonLatin1(baseName(atlas.descriptorFile)) +
                      ",\"image\":" + jsonLatin1(image) + ",\"format\":\"" +
                      (atlas.format == glyphkiln::Format::Container ? "ovx" : "raw") +
                      "\",\"width\":" + std::to_string(atlas.image.width) +
                      ",\"height\":" + std::to_string(atlas.image.height) +
                      ",\"padding\":" + std::to_string(atlasPadding(atlas)) + ",\"sets\":[";
    for (std::size_t s = 0; s < atlas.sets.size(); ++s) {
        // Each set after the first starts its own line of the page source.
        if (s) out += ",\n";
        appendSet(out, atlas.sets[s]);
    }
    return out + "]}";
}

}  // namespace

std::string jsonLatin1(const std::string& bytes) {
    std::string out = "\"";
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b <= 0x7E && b != '"' && b != '\\' && b != '<' && b != '>' && b != '&') {
            out += c;
        } else {
            char escape[8];
            // Eight bytes hold the six-character escape and its terminating NUL.
            std::snprintf(escape, sizeof escape, "\\u%04x", b);
            out += escape;
        }
    }
    return out + "\"";
}

std::string htmlViewerPage(const glyphkiln::Atlas& atlas) {
    // The template is a byte array taken at its full size, not read as a C string.
    const std::string page(reinterpret_cast<const char*>(kViewerPage), sizeof kViewerPage);
    const std::size_t marker = page.find(kViewerDataMarker);
    if (marker == std::string::npos) throw std::logic_error("the viewer page has no data marker");
    std::string out = page.substr(0, marker);
    // Neither block is script: the browser runs neither, and the page's
    // script reads them with JSON.parse and atob.
    out += "<script type=\"application/json\" id=\"atlas-data\">";
    out += atlasJson(atlas);
    out += "</script>\n<script type=\"text/plain\" id=\"atlas-pixels\">";
    out += deflateBase64(atlas.image.pixels);
    out += "</script>";
    // sizeof counts the marker's terminating NUL; taking one off skips exactly the marker text, so
    // the marker itself is left out of the output.
    out += page.substr(marker + sizeof kViewerDataMarker - 1);
    return out;
}
