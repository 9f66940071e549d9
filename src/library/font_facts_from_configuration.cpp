#include "font_facts.hpp"

#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <stdexcept>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "app/config_file.hpp"
#include "fonts/font_loader.hpp"
#include "fonts/freetype_handles.hpp"
#include "fonts/freetype_memory.hpp"
#include "platform/files.hpp"

namespace {

// One font file as glyphkiln opens it: read whole, face 0. The face and the
// shaper read the bytes, which therefore go last.
struct OpenFont {
    platform::FileBytes bytes;
    FreeTypeFaceHandle face;
    std::unique_ptr<PairKerning> kerning;
};

std::string lineText(const std::string& configPath, const FontInfo& font) {
    return configPath + " line " + std::to_string(font.lineNumber) + " (" + font.fontPath + " " +
           std::to_string(font.pixelSize) + ")";
}

std::string setText(std::size_t index, const std::string& name) {
    return "set " + std::to_string(index + 1) + " (" + name + ")";
}

void openFont(FT_Library library, NotedMemory& memory, const std::string& configPath, const FontInfo& font,
              OpenFont& open) {
    FT_Face face = nullptr;
    // A NUL byte would end the path early and open some other file.
    if (font.fontPath.find('\0') != std::string::npos || !platform::readRegularFile(font.fontPath, open.bytes)) {
        throw std::runtime_error(lineText(configPath, font) + ": the font file can not be read");
    }
    const FT_Error error =
        FT_New_Memory_Face(library, open.bytes.data.get(), static_cast<FT_Long>(open.bytes.size), 0, &face);
    open.face.reset(face);
    throwIfAllocationFailed(&memory.functions);
    if (error != 0) throw std::runtime_error(lineText(configPath, font) + ": FreeType can not open the font");
    open.kerning = std::make_unique<PairKerning>(open.bytes.data.get(), open.bytes.size);
}

// The first difference between the characters a line asks for and a set's.
void compareCharacters(const std::string& line, std::size_t index, const glyphkiln::GlyphSet& set,
                       const std::set<std::uint8_t>& wanted) {
    std::set<std::uint8_t> held;
    for (const glyphkiln::Glyph& g : set.glyphs) held.insert(g.character);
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

FaceLineMetrics lineMetricsOf(FT_Face face) {
    const FT_Size_Metrics& m = face->size->metrics;
    FaceLineMetrics metrics;
    metrics.ascender = static_cast<std::int32_t>(m.ascender >> 6);
    metrics.descender = static_cast<std::int32_t>(m.descender >> 6);
    metrics.lineHeight = static_cast<std::int32_t>(m.height >> 6);
    return metrics;
}

// The configuration's requests in glyphkiln's set order: by font path (byte
// order), then size. A path and size twice is refused, as glyphkiln does.
std::map<std::string, std::map<std::uint32_t, FontInfo>> requestsInSetOrder(const std::string& configPath) {
    const std::vector<FontInfo> fonts = parseConfigFile(configPath);
    if (fonts.empty()) throw std::runtime_error(configPath + " names no font");
    std::map<std::string, std::map<std::uint32_t, FontInfo>> order;
    for (const FontInfo& font : fonts) {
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

std::string describeCharacter(std::uint8_t character) {
    const std::string code = "(" + std::to_string(character) + ")";
    if (character < 0x20 || (character >= 0x7F && character < 0xA0)) return code;
    std::string text;
    if (character < 0x80) {
        text += static_cast<char>(character);
    } else {
        text += static_cast<char>(0xC0 | (character >> 6));
        text += static_cast<char>(0x80 | (character & 0x3F));
    }
    return text + " " + code;
}

std::vector<std::string> configuredFontPaths(const std::string& configPath) {
    std::vector<std::string> paths;
    for (const FontInfo& font : parseConfigFile(configPath)) paths.push_back(font.fontPath);
    return paths;
}

std::vector<FontFacts> readFontFacts(const glyphkiln::Atlas& atlas, const std::string& configPath) {
    const auto order = requestsInSetOrder(configPath);
    // FreeType allocates through glyphkiln's memory functions: a refused
    // allocation is running out of memory, whatever FreeType made of it.
    // Where no exception can be thrown, the run ends at once with the line
    // main() prints for a std::bad_alloc; nothing is printed or written
    // before the facts are read.
    NotedMemory memory([] { std::cerr << "glyphkiln-inspect: " << std::bad_alloc().what() << "\n"; });
    const FreeTypeLibraryHandle library = newFreeTypeLibrary(memory);
    if (!library) throw std::runtime_error("FreeType does not start");

    std::vector<FontFacts> facts;
    std::size_t index = 0;
    for (const auto& file : order) {
        OpenFont font;
        for (const auto& request : file.second) {
            const FontInfo& info = request.second;
            const std::string line = lineText(configPath, info);
            if (index >= atlas.sets.size()) {
                throw std::runtime_error(line + " makes a glyph set beyond the atlas's " +
                                         std::to_string(atlas.sets.size()) + " sets");
            }
            const glyphkiln::GlyphSet& set = atlas.sets[index];
            if (!font.face) openFont(library.get(), memory, configPath, info, font);
            const FT_Face face = font.face.get();
            const FT_Error sizeError = FT_Set_Pixel_Sizes(face, 0, info.pixelSize);
            throwIfAllocationFailed(face->memory);
            if (sizeError != 0) throw std::runtime_error(line + ": FreeType can not set the pixel size");
            const std::string name = glyphSetName(face->family_name, face->style_name, info.pixelSize);
            if (name != set.name) {
                throw std::runtime_error(setText(index, set.name) + " of the atlas is not what " + line +
                                         " makes: " + name);
            }
            const std::set<std::uint8_t> characters = characterSetFor(info.characters);
            compareCharacters(line, index, set, characters);

            FontFacts fact;
            fact.metrics = lineMetricsOf(face);
            for (const std::uint8_t c : characters) {
                if (FT_Get_Char_Index(face, c) == 0) fact.missing.push_back(c);
            }
            throwIfAllocationFailed(face->memory);
            fact.kerning = font.kerning->pairs(std::vector<std::uint8_t>(characters.begin(), characters.end()),
                                               info.pixelSize);
            facts.push_back(std::move(fact));
            ++index;
        }
    }
    if (index < atlas.sets.size()) {
        throw std::runtime_error(setText(index, atlas.sets[index].name) + " of the atlas is made by no line of " +
                                 configPath + ", which makes " + std::to_string(index) + " sets");
    }
    return facts;
}
