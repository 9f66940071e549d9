// The padding an atlas was made with, found from the atlas alone.
//
// Neither output form stores it, but glyphkiln's packer fixes it: every
// glyph takes its size plus the padding right of and below it, a new row
// opens below everything placed so far with the height of its first and
// tallest glyph plus the padding, and the image is exactly as high as the
// rows. So the last row's first glyph ends `padding` rows above the image's
// bottom edge and no glyph ends lower: the padding is the image height less
// the lowest bottom edge of any glyph with pixels.
#pragma once

#include <cstdint>

#include "glyphkiln/atlas_reader.hpp"

// 0 for an atlas without any glyph with pixels: nothing needs spacing.
std::uint32_t atlasPadding(const glyphkiln::Atlas& atlas);
