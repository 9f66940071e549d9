// From loaded glyph sets to the atlas table: every glyph gathered set by
// set, laid out, and grouped into the table as both descriptor forms list
// it, with the progress report glyphkiln prints meanwhile.
#pragma once

#include <cstdint>

#include "fonts/font_registry.hpp"
#include "output/atlas_table.hpp"
#include "platform/console.hpp"

// Reports to `console` ("Sorting glyphs...", each set's name and
// characters, the glyph count, the width and the coverage, leaving it in
// the highlight colour that glyphkiln's "Saving" lines take) and returns the
// table of the laid-out atlas: the sets in visiting order (path, then
// size), their glyphs pointing at the registry's pixels, which must outlive
// the table.
AtlasTable layOutFonts(const FontRegistry& registry, std::uint32_t padding, console::Console& console);
