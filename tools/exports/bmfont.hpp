// Export in the BMFont text format: the atlas as one PNG page shared by
// every set, and one .fnt file per glyph set.
//
//   info face="DejaVu SansBook16" size=16 ... padding=0,0,0,0 spacing=2,2
//   common lineHeight=19 base=15 scaleW=256 scaleH=128 pages=1 packed=0 alphaChnl=0 redChnl=4 ...
//   page id=0 file="fontsAtlas.png"
//   chars count=95
//   char id=65 x=12 y=34 width=9 height=11 xoffset=0 yoffset=4 xadvance=10 page=0 chnl=15
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "glyphkiln/atlas_reader.hpp"
#include "files/run_outputs.hpp"

// A set's vertical metrics without its font's, from its glyphs with
// pixels: base is the highest top, lineHeight adds the deepest reach below
// the baseline.
struct BmfontMetrics {
    std::int64_t base = 0;
    std::int64_t lineHeight = 0;
};
BmfontMetrics glyphMetrics(const glyphkiln::GlyphSet& set);

// Row `y` of the page as engines draw it, into `rgba` (4 x width bytes):
// white everywhere (RGB 255), the atlas coverage as alpha. A grey page
// without alpha is drawn opaque, every glyph a dark box.
void bmfontPageRow(const glyphkiln::Image& image, std::uint32_t y, std::uint8_t* rgba);

// The .fnt text of one set whose page is `pageFile` (made of bmfontPageRow),
// in an atlas made with `padding` pixels right of and below each glyph.
// With the set's facts known, lineHeight and base are the font's line
// height and ascender, and the kerning pairs follow the characters:
//   kernings count=2
//   kerning first=65 second=86 amount=-2
std::string bmfontText(const glyphkiln::GlyphSet& set, const glyphkiln::Image& image,
                       const std::string& pageFile, std::uint32_t padding);

// File names for the sets' .fnt files: the set name with every byte other
// than letters, digits, '-', '_' and '.' made '_', numbered when two match.
std::vector<std::string> bmfontFileNames(const std::vector<glyphkiln::GlyphSet>& sets);

// Adds DIR/<image name>.png (bmfontPageRow) and one .fnt per set in
// `directory` (made when missing), with the padding the atlas was made with
// (atlasPadding) as spacing, to the run's outputs: the page first.
void addBmfont(const glyphkiln::Atlas& atlas, const std::string& directory, RunOutputs& outputs);
