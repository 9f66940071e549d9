// Laying text out with an atlas: where each glyph's bitmap goes in the
// picture of a text, as glyphkiln-inspect --render draws it and its viewer
// page lays its samples out. Part of the reader library (C++17 only).
//
//   const glyphkiln::TextLayout text = glyphkiln::layoutText(atlas, "DejaVu SansBook24", "AVATAR\nWaves");
//   for (const glyphkiln::PlacedGlyph& g : text.glyphs) {
//       // copy g.width x g.height pixels from atlas.image at (g.atlasX, g.atlasY)
//       // to (g.x, g.y) of a text.width x text.height picture
//   }
//
// The rules, for the first set named `setName`:
// - The text is split into lines at each '\n' (a byte 10 in either
//   encoding; a line may be empty). On each line the pen starts at 0; a
//   glyph's bitmap has its left column at pen + left and its top row `top`
//   rows above the line's baseline; between two characters of a line the
//   pen moves by the first's advance plus the pair's kerning (0 when the
//   set's facts are not known or list no such pair). Line i's baseline is
//   i line heights below line 0's.
// - A character the set has no glyph for is left out, as if it were not in
//   the text (its neighbours are kerned as neighbours), and listed in
//   `missing`. A glyph whose font lacks the character (FontFacts::missing)
//   is in the set: its placeholder is drawn.
// - The box spans every bitmap, the pen from 0 to where each line ends (its
//   last glyph's advance included), line 0's baseline less the ascender and
//   the last line's baseline less the descender; its height is never
//   negative.
// - The set's line metrics are its FontFacts when known. Otherwise the
//   ascender and descender count as 0, so that the box spans just the ink,
//   the advances and the baselines, and the line height is the set's ink
//   height: the highest `top` plus the deepest reach below the baseline
//   (height - top), each at least 0, over the set's glyphs with pixels -
//   the lineHeight glyphkiln-inspect --bmfont writes without --config.
// - Latin-1: every byte is the character of that code. UTF-8: each
//   well-formed sequence (RFC 3629: shortest form, no surrogates, up to
//   U+10FFFF) is one code point; every code point above U+00FF is missing,
//   since a set holds Latin-1 characters; a byte that does not start a
//   well-formed sequence counts as one U+FFFD (missing) and decoding goes
//   on with the next byte.
//
// Cost: one pass over the text and one over the set's glyphs and kerning
// pairs; nothing is drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "glyphkiln/atlas_reader.hpp"

namespace glyphkiln {

enum class TextEncoding { Latin1, Utf8 };

// One glyph with pixels, placed in the text's box.
struct PlacedGlyph {
    std::uint32_t character = 0;  // the code point drawn
    std::uint16_t atlasX = 0;     // its bitmap in atlas.image
    std::uint16_t atlasY = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::int32_t x = 0;           // where the bitmap's top-left pixel goes, in the text's box
    std::int32_t y = 0;
};

struct TextLayout {
    std::int32_t width = 0;       // the box the text takes, in pixels
    std::int32_t height = 0;
    std::int32_t originX = 0;     // box column of pen position 0
    std::int32_t baseline = 0;    // box row of line 0's baseline
    std::int32_t lineHeight = 0;  // rows from one line's baseline to the next's
    std::vector<PlacedGlyph> glyphs;     // the glyphs with pixels, in text order
    std::vector<std::uint32_t> missing;  // distinct code points the set lacks, in text order
};

// `text` laid out in the first set named `setName` by the rules above.
// Throws AtlasError when the atlas has no such set ("the atlas has no glyph
// set named NAME") or the box would not fit in 2^31 - 1 pixels a side.
TextLayout layoutText(const Atlas& atlas, const std::string& setName, const std::string& text,
                      TextEncoding encoding = TextEncoding::Latin1);

// The same in `set` itself.
TextLayout layoutText(const GlyphSet& set, const std::string& text, TextEncoding encoding = TextEncoding::Latin1);

}  // namespace glyphkiln
