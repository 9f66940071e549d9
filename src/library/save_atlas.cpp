// glyphkiln::saveAtlas: an atlas in memory made into the writers' table,
// checked as glyphkiln checks its own, and written through glyphkiln's
// writers and safe replacement.
#include <string>
#include <vector>

#include "glyphkiln/glyphkiln.hpp"
#include "library/failures.hpp"
#include "library/silent_console.hpp"
#include "output/atlas_table.hpp"
#include "output/atlas_writer.hpp"
#include "output/descriptor.hpp"

namespace {

[[noreturn]] void refuse(const std::string& reason) {
    // Every refusal becomes a glyphkiln::Error with the same prefix, e.g. "can not save the atlas
    // because the format is neither Container nor Raw".
    throw glyphkiln::Error("can not save the atlas because " + reason);
}

// Copies the atlas's size and each set's name and glyph metrics in order; glyph pixels are not set
// here, as saveAtlas passes the atlas image to the writer separately.
AtlasTable tableOf(const glyphkiln::Atlas& atlas) {
    AtlasTable table;
    table.width = atlas.image.width;
    table.height = atlas.image.height;
    table.sets.reserve(atlas.sets.size());
    for (const glyphkiln::GlyphSet& set : atlas.sets) {
        TableSet out;
        out.name = set.name;
        out.glyphs.reserve(set.glyphs.size());
        for (const glyphkiln::Glyph& g : set.glyphs) {
            TableGlyph glyph;
            glyph.character = g.character;
            glyph.x = g.x;
            glyph.y = g.y;
            glyph.width = g.width;
            glyph.height = g.height;
            glyph.left = g.left;
            glyph.top = g.top;
            glyph.advance = g.advance;
            out.glyphs.push_back(glyph);
        }
        table.sets.push_back(std::move(out));
    }
    return table;
}

// What no atlas of buildAtlas or the reader can be, and glyphkiln never
// meets: an image whose bytes do not match its size, a rectangle outside it.
void refuseInconsistent(const glyphkiln::Atlas& atlas) {
    const glyphkiln::Image& image = atlas.image;
    const std::string size = std::to_string(image.width) + "x" + std::to_string(image.height);
    // The product is taken in 64 bits, so two large dimensions can not wrap before the comparison;
    // a 256x128 image needs exactly 32768 bytes.
    if (image.pixels.size() != std::uint64_t{image.width} * image.height) {
        refuse("its image holds " + std::to_string(image.pixels.size()) + " bytes, not the " + size +
               " its size needs");
    }
    for (const glyphkiln::GlyphSet& set : atlas.sets) {
        for (const glyphkiln::Glyph& g : set.glyphs) {
            // A glyph without pixels has no rectangle in the image, so its position is not
            // checked.
            if (!g.hasPixels()) continue;
            // Example: in a 256-wide image, a glyph at x 250 of width 10 ends at 260 and is
            // refused; one of width 6 ends at 256 and passes.
            if (std::uint32_t{g.x} + g.width > image.width || std::uint32_t{g.y} + g.height > image.height) {
                refuse("the rectangle of glyph [ " + std::string(1, static_cast<char>(g.character)) + " ] in " +
                       set.name + " (" + std::to_string(g.x) + "," + std::to_string(g.y) + " " +
                       std::to_string(g.width) + "x" + std::to_string(g.height) + ") lies outside the " + size +
                       " image");
            }
        }
    }
}

}  // namespace

namespace glyphkiln {

void saveAtlas(const Atlas& atlas, const std::string& baseName, Format format) {
    try {
        if (format != Format::Container && format != Format::Raw) refuse("the format is neither Container nor Raw");
        const bool raw = format == Format::Raw;
        const AtlasTable table = tableOf(atlas);
        // The table is checked before the image consistency test, and writeAtlasFiles is reached
        // only after both pass.
        const std::vector<DescriptorSet> descriptor = checkAtlasTable(table, baseName, raw);
        refuseInconsistent(atlas);
        SilentConsole silent;
        // The silent console drops the writers' progress reports; the image bytes come straight
        // from atlas.image.
        writeAtlasFiles(table, descriptor, atlas.image.pixels.data(), baseName, raw, {}, silent.console);
    } catch (...) {
        // Exceptions of every kind, the refusals included, pass through rethrowAsLibraryError.
        rethrowAsLibraryError();
    }
}

}  // namespace glyphkiln
