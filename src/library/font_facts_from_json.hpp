// The font facts of an atlas loaded from files, from the JSON that
// glyphkiln-inspect --config --json wrote for it: what
// glyphkiln::addFontFactsFromJson reads.
#pragma once

#include <string>

#include "glyphkiln/atlas_reader.hpp"

// Reads `jsonText` (library/json_value.hpp) and sets the facts of every
// set of `atlas` from the export's "metrics", "kerning" and "missing".
// The export must hold the atlas's sets: as many, with the same names in
// the same order and the same characters ("glyphs" codes). Kerning pairs
// and missing characters may come in any order (they are sorted); a pair
// of amount 0 is no kerning. Throws std::runtime_error naming the offset
// or the set and what is wrong: JSON it can not read, a member missing or
// of another kind, a value out of range, a character the set does not
// hold, a pair or character listed twice, an export made without --config;
// `atlas` is then unchanged.
void addFactsFromJson(glyphkiln::Atlas& atlas, const std::string& jsonText);
