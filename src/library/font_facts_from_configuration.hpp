// The font facts of an atlas loaded from files, from the configuration it
// was made from and the fonts that configuration names: what
// glyphkiln-inspect --config reads, and glyphkiln::addFontFactsFromConfiguration.
#pragma once

#include <string>

#include "fonts/freetype_memory.hpp"
#include "glyphkiln/atlas_reader.hpp"

// Opens the configuration and its fonts, with glyphkiln's own rules
// (relative paths against the working directory, face 0, sets named and
// ordered as glyphkiln names and orders them), and sets the facts of every
// set of `atlas` (fonts/font_facts.hpp). Throws std::runtime_error, naming
// the first set or line that differs, when the configuration does not
// produce exactly the atlas's sets (names and characters), or a font can
// not be opened; `atlas` is then unchanged. `report` is called when
// FreeType runs out of memory where no exception can be thrown.
void addFactsFromConfiguration(glyphkiln::Atlas& atlas, const std::string& configPath, OutOfMemoryReport report);
