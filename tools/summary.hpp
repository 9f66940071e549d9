// The inspector's report on a valid atlas: size, coverage, and per set
// its glyph count and the ranges of sizes and metrics.
#pragma once

#include <ostream>

#include "glyphkiln/atlas_reader.hpp"

// A set whose facts are known also gets the font's metrics and kerning pair
// count, and the next line the characters the font lacks,
// as characters and codes (the atlas holds the font's placeholder glyph for
// them).
void printSummary(const glyphkiln::Atlas& atlas, std::ostream& out);
