// layoutText over arbitrary text, in both encodings, on a small set with
// and without facts (negative bearings and kerning, a glyph for code 10):
// every placed bitmap lies inside the box, every character it lists as
// missing is one the set lacks, listed once.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "glyphkiln/text_layout.hpp"

namespace {

glyphkiln::GlyphSet testSet(bool facts) {
    glyphkiln::GlyphSet set;
    set.name = "Test12";
    set.glyphs = {{'A', 0, 0, 5, 6, 0, 6, 6},    {'V', 5, 0, 5, 6, -2, 9, 6}, {'j', 10, 0, 3, 8, -4, 6, 0},
                  {' ', 0, 0, 0, 0, 0, 0, 4},    {0xE9, 13, 0, 4, 8, 0, 8, 5}, {'\n', 17, 0, 2, 2, 0, 2, 2},
                  {0xFF, 19, 0, 1, 1, 3, -5, 65535}};
    if (facts) {
        set.facts.known = true;
        set.facts.metrics = {9, -3, 14};
        set.facts.kerning = {{'j', 'A', -30}, {'A', 'V', -2}, {'V', 'A', -1}};  // not in order
    }
    return set;
}

void check(const glyphkiln::GlyphSet& set, const std::string& text, glyphkiln::TextEncoding encoding) {
    glyphkiln::TextLayout layout;
    try {
        layout = glyphkiln::layoutText(set, text, encoding);
    } catch (const glyphkiln::AtlasError&) {
        return;  // a box beyond 2^31 - 1 pixels a side
    }
    if (layout.width < 0 || layout.height < 0) std::abort();
    for (const glyphkiln::PlacedGlyph& g : layout.glyphs) {
        if (g.x < 0 || g.y < 0 || std::int64_t{g.x} + g.width > layout.width ||
            std::int64_t{g.y} + g.height > layout.height) {
            std::abort();
        }
    }
    std::set<std::uint32_t> seen;
    for (const std::uint32_t c : layout.missing) {
        if (!seen.insert(c).second || c == '\n' || (c < 256 && set.find(static_cast<std::uint8_t>(c)) != nullptr)) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const bool facts : {false, true}) {
        const glyphkiln::GlyphSet set = testSet(facts);
        check(set, text, glyphkiln::TextEncoding::Latin1);
        check(set, text, glyphkiln::TextEncoding::Utf8);
    }
    return 0;
}
