// What the fonts say of an atlas's glyph sets beyond the atlas itself: line
// metrics, kerning and the characters a font lacks, read from the
// configuration the atlas was made from and the fonts it names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "glyphkiln/atlas_reader.hpp"
#include "pair_kerning.hpp"

// The font's own line metrics at the set's pixel size, whole pixels, as
// FreeType reports them after FT_Set_Pixel_Sizes (size->metrics >> 6).
struct FaceLineMetrics {
    std::int32_t ascender = 0;
    std::int32_t descender = 0;  // <= 0 for ordinary fonts
    std::int32_t lineHeight = 0;
};

// What the font says of one glyph set beyond the atlas.
struct FontFacts {
    FaceLineMetrics metrics;
    std::vector<KerningPair> kerning;   // nonzero pairs only, ordered by first, then second
    std::vector<std::uint8_t> missing;  // characters of the set the font has no glyph for, ascending
};

// Opens the configuration the atlas was made from and its fonts, with
// glyphkiln's own rules (relative paths against the working directory,
// face 0, sets named and ordered as glyphkiln names and orders them); one
// entry per set of `atlas`, in the atlas's set order. Throws, naming the
// first set or line that differs, when the configuration does not produce
// exactly the atlas's sets (names and characters), or a font can not be
// opened.
std::vector<FontFacts> readFontFacts(const glyphkiln::Atlas& atlas, const std::string& configPath);

// Every font file the configuration names, as written, in line order
// (repeats included); the configuration is parsed as readFontFacts does.
std::vector<std::string> configuredFontPaths(const std::string& configPath);

// A character for people: the character itself in UTF-8 and its code,
// "é (233)", or the code alone for a control character, "(9)".
std::string describeCharacter(std::uint8_t character);
