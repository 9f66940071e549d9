// Pictures made from an atlas alone: every glyph's rectangle outlined,
// and a text laid out with glyphkiln::layoutText and drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "glyphkiln/atlas_reader.hpp"

// The atlas in RGB, each glyph's rectangle outlined in its set's colour.
std::vector<std::uint8_t> boxesImage(const glyphkiln::Atlas& atlas);

// The colour of the set at `index`: every set of one atlas gets its own.
void setColour(std::size_t index, std::uint8_t rgb[3]);

// `text` (Latin-1 bytes) laid out in `set` by glyphkiln::layoutText and
// drawn: each glyph's bitmap copied from `atlas` to its place, overlapping
// ink keeping the larger coverage. With the set's facts known the text is
// kerned and lines step by the font's line height; without them lines step
// by the set's ink height (glyphkiln/text_layout.hpp).
struct RenderedText {
    glyphkiln::Image image;
    std::int64_t originX = 0;   // image column of pen position 0
    std::int64_t baseline = 0;  // image row of line 0's baseline: a glyph's row `top` above it is its first
};

// Throws std::runtime_error when a character of `text` is not in `set`
// (naming the first), or when the picture would take more than 2^28 pixels.
RenderedText renderText(const glyphkiln::GlyphSet& set, const glyphkiln::Image& atlas, const std::string& text);
