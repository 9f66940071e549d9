// Every font loaded in a run, by file and size.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/glyph_records.hpp"

// Every loaded font file by its path as configured. std::string orders its
// keys byte-wise as unsigned values, the shorter of a prefix pair first.
using FontRegistry = std::map<std::string, std::shared_ptr<zor::FontSizes>>;

// The glyph sets of `registry` in visiting order: path ascending, then size.
std::vector<std::shared_ptr<zor::GlyphSet>> setsInVisitingOrder(const FontRegistry& registry);
