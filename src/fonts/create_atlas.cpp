// FreeTypeLibrary::createAtlas: gathers every loaded glyph, has the layout
// place them, reports it and has the output files written.
#include <string>
#include <vector>

#include "atlas/layout.hpp"
#include "fonts/freetype_library.hpp"
#include "output/atlas_writer.hpp"
#include "output/glyph_placement.hpp"

void FreeTypeLibrary::createAtlas(const std::string& baseName, const std::string& configFileName) {
    console.setAttribute(console::kProgress);
    console << "Sorting glyphs...\n";

    const std::vector<std::shared_ptr<zor::GlyphSet>> sets = setsInVisitingOrder(fontRegistry);
    std::vector<GlyphPlacement> gathered;
    std::vector<GlyphSize> sizes;
    std::string glyphList;
    for (const auto& set : sets) {
        console.setAttribute(console::kHighlight);
        console << "\n" << set->name << "\n";
        console.setAttribute(console::kProgress);
        glyphList.clear();
        // gathered and sizes grow together, so an index into the layout names the same glyph in
        // both.
        for (const auto& glyph : set->glyphs) {
            glyphList += ' ';
            // Each character is shown as a single byte.
            glyphList += static_cast<char>(glyph->character);
            // The position is left at 0 here and filled in from the layout below.
            gathered.push_back({0, 0, glyph.get(), set.get()});
            sizes.push_back({glyph->width, glyph->height});
        }
        console << glyphList << "\n";
    }

    // sizes includes zero-size glyphs; the layout marks them kNotPlaced but still lists them in
    // its order.
    const AtlasLayout layout = layOutAtlas(sizes, padding);
    // The writers take the glyphs in placement order: the descriptor's
    // grouping of them into sets starts from it.
    std::vector<GlyphPlacement> placements;
    placements.reserve(gathered.size());
    // Walking layout.order puts the placements in placement order, while index still reads the
    // gathered glyph and its position.
    for (std::size_t index : layout.order) {
        GlyphPlacement placement = gathered[index];
        placement.x = layout.positions[index].x;
        placement.y = layout.positions[index].y;
        placements.push_back(placement);
    }
    // The count includes glyphs without pixels, which have no place in the atlas.
    console << placements.size() << " glyphs\n";
    console << "Placing glyphs onto " << layout.width << " pixel wide image atlas\n";
    console << "Glyphs placed onto " << layout.width << "x" << layout.height
            << " image atlas with " << layout.coverage << "% coverage\n";

    console.setAttribute(console::kHighlight);
    std::vector<const zor::GlyphSet*> setOrder;
    for (const auto& set : sets) setOrder.push_back(set.get());
    std::vector<ProtectedInput> inputs;
    // An empty configuration name adds no input to protect.
    if (!configFileName.empty()) inputs.push_back({configFileName, "the configuration file"});
    for (const std::string& path : fontPaths) inputs.push_back({path, "the font file " + path});
    saveAtlas(layout.width, layout.height, baseName, placements, setOrder, rawOutput, inputs, console);

    // The registry is emptied only after saveAtlas returns; if saveAtlas throws, the loaded glyphs
    // stay.
    fontRegistry.clear();
}
