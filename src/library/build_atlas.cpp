// glyphkiln::buildAtlas: glyphkiln's loading and layout into a LoadedFonts
// of the call's own, the table made into an atlas in memory.
#include <cstdio>
#include <string>
#include <vector>

#include "fonts/lay_out_fonts.hpp"
#include "fonts/loaded_fonts.hpp"
#include "glyphkiln/glyphkiln.hpp"
#include "library/failures.hpp"
#include "library/font_facts.hpp"
#include "library/silent_console.hpp"
#include "output/atlas_image.hpp"
#include "output/atlas_table.hpp"
#include "output/descriptor.hpp"

namespace {

// FreeType ran out of memory where no exception can pass through it, and
// the build's reserve could not cover the rest of the call: the process
// ends (fonts/freetype_memory.hpp), after this line.
void reportOutOfMemoryInFreeType() {
    std::fputs("glyphkiln::buildAtlas: out of memory inside FreeType; the process ends\n", stderr);
}

[[noreturn]] void refuse(const std::string& reason) {
    throw glyphkiln::Error("can not build the atlas because " + reason);
}

// What glyphkiln refuses to write and memory can not hold either: an image
// beyond the size an atlas may have, a field beyond the reader's glyph.
void refuseWhatMemoryCanNotHold(const AtlasTable& table) {
    const std::string size = atlasSizeFault(table.width, table.height);
    if (!size.empty()) refuse(size);
    for (const TableSet& set : table.sets) {
        for (const TableGlyph& glyph : set.glyphs) {
            const std::string field = glyphFieldFault(glyph, set.name, FieldLimits::Memory);
            if (!field.empty()) refuse(field);
        }
    }
}

glyphkiln::Glyph glyphOf(const TableGlyph& glyph) {
    const DescriptorGlyph record = recordOf(glyph);
    glyphkiln::Glyph out;
    out.character = record.character;
    out.x = record.x;
    out.y = record.y;
    out.width = record.width;
    out.height = record.height;
    out.left = record.left;
    out.top = record.top;
    out.advance = record.advance;
    return out;
}

glyphkiln::Atlas atlasOf(const AtlasTable& table) {
    glyphkiln::Atlas atlas;
    atlas.image.width = static_cast<std::uint32_t>(table.width);
    atlas.image.height = static_cast<std::uint32_t>(table.height);
    atlas.image.pixels.assign(static_cast<std::size_t>(table.width * table.height), 0);
    composeAtlasImage(atlas.image.pixels.data(), table);
    atlas.sets.reserve(table.sets.size());
    for (const TableSet& set : table.sets) {
        glyphkiln::GlyphSet out;
        out.name = set.name;
        out.glyphs.reserve(set.glyphs.size());
        for (const TableGlyph& glyph : set.glyphs) out.glyphs.push_back(glyphOf(glyph));
        atlas.sets.push_back(std::move(out));
    }
    return atlas;
}

}  // namespace

namespace glyphkiln {

Atlas buildAtlas(const std::vector<FontRequest>& requests, std::uint32_t padding) {
    try {
        LoadedFonts fonts(reportOutOfMemoryInFreeType);
        for (const FontRequest& request : requests) {
            fonts.load(request.fontPath, request.fontBytes, request.pixelSize, request.characters);
        }
        SilentConsole silent;
        const AtlasTable table = layOutFonts(fonts.registry(), padding, silent.console);
        refuseWhatMemoryCanNotHold(table);
        Atlas atlas = atlasOf(table);
        addFactsOfRequests(atlas, requests, reportOutOfMemoryInFreeType);
        return atlas;
    } catch (...) {
        rethrowAsLibraryError();
    }
}

}  // namespace glyphkiln
