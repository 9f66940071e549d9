// Pictures made from an atlas alone: every glyph's rectangle outlined,
// and a line of text laid out on a baseline from the glyph metrics.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "font_facts.hpp"
#include "glyphkiln/atlas_reader.hpp"

// The atlas in RGB, each glyph's rectangle outlined in its set's colour.
std::vector<std::uint8_t> boxesImage(const glyphkiln::Atlas& atlas);

// The colour of the set at `index`: every set of one atlas gets its own.
void setColour(std::size_t index, std::uint8_t rgb[3]);

// `text` laid out from pen position 0: glyph i's bitmap has its left
// column at pen + left and its top row `top` rows above the baseline; the
// pen moves by each glyph's advance. The image is just large enough for
// every bitmap and the whole advance; overlapping ink keeps the larger
// coverage.
//
// With `facts` (the font's own metrics and kerning for `set`) the text is
// split into lines at '\n', line i's baseline i line heights below line 0's,
// the pen starting at 0 on each; between two characters of a line the pen
// moves by the first's advance plus their kerning. The image also spans
// line 0's ascender and the last line's descender.
struct RenderedText {
    glyphkiln::Image image;
    std::int64_t originX = 0;   // image column of pen position 0
    std::int64_t baseline = 0;  // image row of line 0's baseline: a glyph's row `top` above it is its first
};

// Throws std::runtime_error when a character of `text` is not in `set`.
RenderedText renderText(const glyphkiln::GlyphSet& set, const glyphkiln::Image& atlas,
                        const std::string& text, const FontFacts* facts = nullptr);

// The kerning between `first` and `second` in `pairs` (ordered by first,
// then second); 0 when they are not a pair.
std::int32_t kerningBetween(const std::vector<KerningPair>& pairs, std::uint8_t first, std::uint8_t second);
