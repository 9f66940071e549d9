/*
 * Gathers every glyph of the registry in visiting order together with its set, and prints each
 * set's name and characters. It then lays out the glyph sizes with layOutAtlas and builds the
 * atlas table from the placed glyphs. The gathered, sizes and layout.positions vectors share one
 * index per glyph, and layout.order permutes that index.
 */
#include "fonts/lay_out_fonts.hpp"

#include <memory>
#include <string>
#include <vector>

#include "atlas/layout.hpp"
#include "output/glyph_placement.hpp"

AtlasTable layOutFonts(const FontRegistry& registry, std::uint32_t padding, console::Console& console) {
    console.setAttribute(console::kProgress);
    console << "Sorting glyphs...\n";

    const std::vector<std::shared_ptr<zor::GlyphSet>> sets = setsInVisitingOrder(registry);
    std::vector<GlyphPlacement> gathered;
    std::vector<GlyphSize> sizes;
    std::string glyphList;
    for (const auto& set : sets) {
        console.setAttribute(console::kHighlight);
        console << "\n" << set->name << "\n";
        console.setAttribute(console::kProgress);
        glyphList.clear();
        for (const auto& glyph : set->glyphs) {
            glyphList += ' ';
            glyphList += static_cast<char>(glyph->character);
            // x and y stay 0 here; they come from the layout below, matched through the shared
            // index.
            gathered.push_back({0, 0, glyph.get(), set.get()});
            sizes.push_back({glyph->width, glyph->height});
        }
        console << glyphList << "\n";
    }

    const AtlasLayout layout = layOutAtlas(sizes, padding);
    // The table groups the glyphs into sets starting from placement order.
    std::vector<GlyphPlacement> placements;
    placements.reserve(gathered.size());
    // layout.order lists the gathered indices in placement order. For example, order {2, 0, 1}
    // puts glyph 2 first, with position positions[2].
    for (std::size_t index : layout.order) {
        GlyphPlacement placement = gathered[index];
        placement.x = layout.positions[index].x;
        placement.y = layout.positions[index].y;
        placements.push_back(placement);
    }
    console << placements.size() << " glyphs\n";
    console << "Placing glyphs onto " << layout.width << " pixel wide image atlas\n";
    console << "Glyphs placed onto " << layout.width << "x" << layout.height
            << " image atlas with " << layout.coverage << "% coverage\n";
    console.setAttribute(console::kHighlight);

    std::vector<const zor::GlyphSet*> setOrder;
    for (const auto& set : sets) setOrder.push_back(set.get());
    return tableFromPlacements(layout.width, layout.height, placements, setOrder);
}
