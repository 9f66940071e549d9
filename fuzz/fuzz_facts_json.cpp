// addFontFactsFromJson over arbitrary text, for a one-set atlas of A and
// V: it either throws its own Error, naming a JSON offset inside the text,
// and leaves the atlas as it was, or gives the set facts whose kerning is
// ordered and whose characters the set holds.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "glyphkiln/glyphkiln.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string json(reinterpret_cast<const char*>(data), size);
    glyphkiln::Atlas atlas;
    glyphkiln::GlyphSet set;
    set.name = "Test12";
    set.glyphs = {{'A', 0, 0, 1, 1, 0, 1, 2}, {'V', 1, 0, 1, 1, 0, 1, 2}};
    atlas.sets.push_back(set);
    try {
        glyphkiln::addFontFactsFromJson(atlas, json);
    } catch (const glyphkiln::OutOfMemory&) {
        return 0;
    } catch (const glyphkiln::Error& error) {
        const std::string& message = error.message();
        if (message.compare(0, 12, "JSON offset ") != 0) std::abort();
        if (std::stoull(message.substr(12)) > size) std::abort();
        if (atlas.sets[0].facts.known) std::abort();
        return 0;
    }
    const glyphkiln::FontFacts& facts = atlas.sets[0].facts;
    if (!facts.known) std::abort();
    for (std::size_t i = 0; i < facts.kerning.size(); ++i) {
        const glyphkiln::KerningPair& pair = facts.kerning[i];
        if (atlas.sets[0].find(pair.first) == nullptr || atlas.sets[0].find(pair.second) == nullptr) std::abort();
        if (pair.amount == 0) std::abort();
        if (i > 0) {
            const glyphkiln::KerningPair& before = facts.kerning[i - 1];
            if (before.first > pair.first || (before.first == pair.first && before.second >= pair.second)) std::abort();
        }
    }
    for (const std::uint8_t c : facts.missing) {
        if (atlas.sets[0].find(c) == nullptr) std::abort();
    }
    return 0;
}
