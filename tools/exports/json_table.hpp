// The whole glyph table as JSON, for tools and web engines:
//
//   {"format":"ovx","image":"fontsAtlas.ovx","width":256,"height":128,
//    "sets":[{"name":"DejaVu SansBook16","glyphs":[
//      {"code":65,"x":12,"y":34,"width":9,"height":11,"left":0,"top":11,"advance":10}, ...]}]}
#pragma once

#include <ostream>
#include <string>

#include "glyphkiln/atlas_reader.hpp"

// A JSON string literal of `text`: valid UTF-8 passes, every other byte
// is taken as the character of that code (0 to 255), as glyph codes are.
std::string jsonString(const std::string& text);

// A set whose facts are known also carries the font's metrics, its
// kerning pairs and the codes of the characters the font lacks:
//   "metrics":{"ascender":30,"descender":-8,"lineHeight":37},
//   "kerning":[{"first":65,"second":86,"amount":-2}, ...],"missing":[169]
void writeJson(const glyphkiln::Atlas& atlas, std::ostream& out);
