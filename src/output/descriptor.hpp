// The glyph table as both descriptor forms write it: sets in table order,
// each with its glyph records, every value checked against the limits of
// the format before anything is written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "output/atlas_table.hpp"

// The container format's version, named in the limit messages.
constexpr unsigned kFormatMajor = 1;
constexpr unsigned kFormatMinor = 0;
// Longest text a 128-byte zero-terminated name field holds.
constexpr std::size_t kMaxNameBytes = 127;
constexpr std::size_t kNameFieldBytes = 128;
// Largest atlas: a side of 65536 pixels, and at most 65536 x 65536 pixels.
constexpr std::uint64_t kMaxAtlasSide = 65536;
// Most glyph sets (font faces at one size) one descriptor holds.
constexpr std::uint64_t kMaxGlyphSets = 255;

struct DescriptorGlyph {
    std::uint8_t character = 0;
    std::uint16_t x = 0, y = 0, width = 0, height = 0;  // all 0 for a glyph without pixels
    std::int16_t left = 0, top = 0;
    std::uint16_t advance = 0;
};

struct DescriptorSet {
    std::string name;
    std::vector<DescriptorGlyph> glyphs;  // in table order
};

// "the atlas of WxH pixels is larger than the 65536x65536 pixels an atlas
// may have", or empty for an atlas within those bounds.
std::string atlasSizeFault(std::uint64_t width, std::uint64_t height);

// Throws "can not create " + imageName + " file because " + atlasSizeFault.
void checkAtlasSize(std::uint64_t width, std::uint64_t height, const std::string& imageName);

// Throws the refusal for a name that does not fit its field; `what` is
// "the font face name " or "the image file name ".
void checkNameField(const std::string& name, const char* what, const std::string& descriptorName);

// The limits a glyph's fields are held to: those of a descriptor record
// (what glyphkiln writes: both ends of the rectangle up to 65535, left and
// top from -32767 to 32767, the advance up to 65535 as an unsigned 32-bit
// number), or those of the reader's glyph in memory (the rectangle's
// position and size each up to 65535, left and top from -32768).
enum class FieldLimits { Record, Memory };

// The first field of `glyph` (in the order a record is written: X1, Y1, X2,
// Y2, left, top, advance; the rectangle only with pixels) beyond `limits`,
// as glyphkiln words it: "X1 texture coordinate (70000) is out of range for
// [ A ] in " + setName. Empty when every field fits.
std::string glyphFieldFault(const TableGlyph& glyph, const std::string& setName, FieldLimits limits);

// The record of a glyph whose fields fit the record or memory limits:
// rectangle all 0 without pixels.
DescriptorGlyph recordOf(const TableGlyph& glyph);

// Every check of the output, in order, with the message prefix "can not
// create " + file name + " file because ": the atlas size (naming the
// image), in container mode the image file name, then the set count, and
// per set its name, its glyph count, that it or a later set has glyphs
// (glyphkiln's "could not find glyphs belonging to"), and its glyphs'
// fields (naming the descriptor). Returns the checked glyph table.
std::vector<DescriptorSet> checkAtlasTable(const AtlasTable& table, const std::string& baseName,
                                           bool rawOutput);
