// The facts buildAtlas gives every set it builds: each request's font read
// again, its facts at the request's size.
#pragma once

#include <vector>

#include "fonts/freetype_memory.hpp"
#include "glyphkiln/glyphkiln.hpp"

// Sets the facts of every set of `atlas`, which buildAtlas made from
// `requests` (one set per request, in set order: font path, then size),
// each from its request's font (fonts/font_facts.hpp). A font that can not
// be opened again, or that now makes another set name, fails with
// glyphkiln's message for it ("FT_New_Face failed for PATH, size 12") or
// "can not build the atlas because PATH changed while the atlas was built".
// `report` is called when FreeType runs out of memory where no exception
// can be thrown.
void addFactsOfRequests(glyphkiln::Atlas& atlas, const std::vector<glyphkiln::FontRequest>& requests,
                        OutOfMemoryReport report);
