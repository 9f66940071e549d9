/*
 * Rebuilds the font facts of a loaded atlas from the configuration it was made from. The
 * configuration's lines are sorted into the atlas's set order, each font file is opened once and
 * sized for each of its requests, and every set's name and characters are checked against the
 * atlas before its facts are read. Facts are gathered in a separate vector and moved into the
 * atlas only after every set has matched, so any throw leaves the atlas untouched.
 */
#include "library/font_facts_from_configuration.hpp"

#include <map>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "library/config_file.hpp"
#include "fonts/font_facts.hpp"
#include "fonts/font_loader.hpp"
#include "support/character_text.hpp"

namespace {

std::string lineText(const std::string& configPath, const FontInfo& font) {
    return configPath + " line " + std::to_string(font.lineNumber) + " (" + font.fontPath + " " +
           std::to_string(font.pixelSize) + ")";
}

std::string setText(std::size_t index, const std::string& name) {
    // Sets are shown counted from 1: index 0 becomes "set 1 (name)".
    return "set " + std::to_string(index + 1) + " (" + name + ")";
}

void openFont(FontFactsReader& fonts, const std::string& configPath, const FontInfo& font) {
    switch (fonts.open(font.fontPath, nullptr)) {
        case FontFactsReader::Opening::Opened:
            return;
        case FontFactsReader::Opening::Unreadable:
            throw std::runtime_error(lineText(configPath, font) + ": the font file can not be read");
        case FontFactsReader::Opening::NotAFont:
            throw std::runtime_error(lineText(configPath, font) + ": FreeType can not open the font");
    }
}

// The first difference between the characters a line asks for and a set's.
void compareCharacters(const std::string& line, std::size_t index, const glyphkiln::GlyphSet& set,
                       const std::set<std::uint8_t>& wanted) {
    std::set<std::uint8_t> held;
    for (const glyphkiln::Glyph& g : set.glyphs) held.insert(g.character);
    // Equal sets return at once; otherwise a character asked for but not held is reported before
    // one held but not asked for.
    if (held == wanted) return;
    for (const std::uint8_t c : wanted) {
        if (held.count(c) == 0) {
            throw std::runtime_error(line + " asks for the character " + describeCharacter(c) + ", which " +
                                     setText(index, set.name) + " of the atlas does not hold");
        }
    }
    for (const std::uint8_t c : held) {
        if (wanted.count(c) == 0) {
            throw std::runtime_error(setText(index, set.name) + " of the atlas holds the character " +
                                     describeCharacter(c) + ", which " + line + " does not ask for");
        }
    }
}

// The configuration's requests in glyphkiln's set order: by font path (byte
// order), then size. A path and size twice is refused, as glyphkiln does.
std::map<std::string, std::map<std::uint32_t, FontInfo>> requestsInSetOrder(const std::string& configPath) {
    const std::vector<FontInfo> fonts = parseConfigFile(configPath);
    if (fonts.empty()) throw std::runtime_error(configPath + " names no font");
    std::map<std::string, std::map<std::uint32_t, FontInfo>> order;
    for (const FontInfo& font : fonts) {
        // emplace keeps an existing entry, so inserted.first names the line kept first; two lines
        // of a.ttf 12 fail on the one met later, naming the other.
        auto inserted = order[font.fontPath].emplace(font.pixelSize, font);
        if (!inserted.second) {
            throw std::runtime_error(lineText(configPath, font) + " repeats the font and size of line " +
                                     std::to_string(inserted.first->second.lineNumber) +
                                     ", which glyphkiln refuses");
        }
    }
    return order;
}

}  // namespace

void addFactsFromConfiguration(glyphkiln::Atlas& atlas, const std::string& configPath, OutOfMemoryReport report) {
    const auto order = requestsInSetOrder(configPath);
    FontFactsReader fonts(std::move(report));
    std::vector<glyphkiln::FontFacts> facts;
    std::size_t index = 0;
    // The nested maps give requests by path, then ascending size, so index follows the atlas's set
    // order; the check inside the loop and the one after it catch a configuration that makes more
    // or fewer sets than the atlas.
    for (const auto& file : order) {
        bool opened = false;
        for (const auto& request : file.second) {
            const FontInfo& info = request.second;
            const std::string line = lineText(configPath, info);
            if (index >= atlas.sets.size()) {
                throw std::runtime_error(line + " makes a glyph set beyond the atlas's " +
                                         std::to_string(atlas.sets.size()) + " sets");
            }
            const glyphkiln::GlyphSet& set = atlas.sets[index];
            // Each font file is opened once, for its first size; its later sizes only change the
            // pixel size of the open face.
            if (!opened) openFont(fonts, configPath, info);
            opened = true;
            if (!fonts.setPixelSize(info.pixelSize)) {
                throw std::runtime_error(line + ": FreeType can not set the pixel size");
            }
            const FT_Face face = fonts.face();
            // The name comes from the face's family and style, so a font file that now has another
            // family or style shows up here as a name that differs from the set's.
            const std::string name = glyphSetName(face->family_name, face->style_name, info.pixelSize);
            if (name != set.name) {
                throw std::runtime_error(setText(index, set.name) + " of the atlas is not what " + line +
                                         " makes: " + name);
            }
            const std::set<std::uint8_t> characters = characterSetFor(info.characters);
            compareCharacters(line, index, set, characters);
            // Facts are read only after the name and characters match, at the request's own size.
            facts.push_back(fonts.facts(characters, info.pixelSize));
            ++index;
        }
    }
    // Example: a configuration making 2 sets for an atlas of 3 ends with index 2 and reports set 3
    // as made by no line.
    if (index < atlas.sets.size()) {
        throw std::runtime_error(setText(index, atlas.sets[index].name) + " of the atlas is made by no line of " +
                                 configPath + ", which makes " + std::to_string(index) + " sets");
    }
    for (std::size_t s = 0; s < facts.size(); ++s) atlas.sets[s].facts = std::move(facts[s]);
}
