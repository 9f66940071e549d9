// The atlas as the writers take it: its size and its glyph table, as plain
// data. glyphkiln's run makes it from the layout (tableFromPlacements), the
// library's saveAtlas from an atlas in memory. Nothing here is checked: a
// value may lie beyond what the files hold (output/descriptor.hpp checks).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "output/glyph_placement.hpp"
#include "support/glyph_records.hpp"

struct TableGlyph {
    std::uint8_t character = 0;
    std::uint64_t x = 0, y = 0;  // the bitmap's top-left pixel in the atlas; unused without pixels
    std::uint32_t width = 0, height = 0;
    std::int32_t left = 0, top = 0, advance = 0;
    // width x height coverage bytes, top row first; null when the image is
    // given whole, or when the run keeps no pixels of this glyph.
    const std::uint8_t* pixels = nullptr;

    bool hasPixels() const { return width != 0 && height != 0; }
};

struct TableSet {
    std::string name;
    std::vector<TableGlyph> glyphs;  // in the order both descriptor forms list them
};

struct AtlasTable {
    std::uint64_t width = 0, height = 0;
    std::vector<TableSet> sets;  // in the order both descriptor forms list them
};

// The table of a layout: `sets` in registry order, each with its glyphs in
// the order that groupPlacements (reference/reference_grouping.hpp), run
// set after set over the placements in placement order, each pass from the
// end of the run before, leaves them. That exchange is no sort and no
// stable partition, but the order every stored file has always had, and
// the files are compared byte for byte. This gives the same order in
// O(n log n) instead of a pass over the rest of the array per set.
// Placements of sets not listed belong to no set.
AtlasTable tableFromPlacements(std::uint64_t width, std::uint64_t height,
                               const std::vector<GlyphPlacement>& placements,
                               const std::vector<const zor::GlyphSet*>& sets);
