// Glyphkiln as a library: an atlas built in memory from font requests, and
// glyphkiln's files written for it, with glyphkiln's own code and messages.
//
//   #include <glyphkiln/glyphkiln.hpp>
//   #include <iostream>
//
//   int main() {
//       try {
//           const std::vector<glyphkiln::FontRequest> requests = glyphkiln::parseConfiguration(
//               "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf 24\n"
//               "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf 32 Glyphkiln\n");
//           const glyphkiln::Atlas atlas = glyphkiln::buildAtlas(requests, 2);
//           const glyphkiln::Glyph* a = atlas.find("DejaVu SansBook24", 'A');
//           std::cout << "A: " << a->width << "x" << a->height << " at " << a->x << "," << a->y
//                     << " of the " << atlas.image.width << "x" << atlas.image.height << " image\n";
//           glyphkiln::saveAtlas(atlas, "fonts", glyphkiln::Format::Container);  // fontsAtlas.ovx, fonts.ovx
//       } catch (const glyphkiln::Error& error) {
//           std::cerr << error.message() << "\n";  // as glyphkiln words the same fault
//           return 1;
//       }
//   }
//
// With CMake: find_package(glyphkiln REQUIRED), then
// target_link_libraries(app PRIVATE glyphkiln::glyphkiln).
//
// The same requests and padding give the same bytes as a glyphkiln run on
// the same configuration: buildAtlas followed by saveAtlas writes exactly
// the files glyphkiln writes, and every failure carries the message
// glyphkiln prints for the same fault. The library prints nothing, installs
// no signal handler and keeps no state between calls: several atlases may
// be built, and saved into different folders, on different threads at
// once. (Saves into the same folder take turns, as glyphkiln runs do. What
// the process shares anyway: the list of temporary files that glyphkiln's
// own signal handler removes, guarded by a lock; and the umask, which
// saving a new file reads by setting it and putting it back, under a lock
// that only the library's own calls respect.)
//
// The costs below were measured on a 2.6 GHz machine with the benchmark
// workloads (make bench, bench/README.md): "typical" is 4 fonts at 3 sizes,
// 1,140 glyphs in a 512x568 atlas; "large" 255 sets, 24,225 glyphs in a
// 4096x2823 atlas.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "glyphkiln/atlas_reader.hpp"  // Atlas, GlyphSet, FontFacts, Glyph, Image, Format, AtlasError
#include "glyphkiln/text_layout.hpp"   // layoutText, TextLayout, PlacedGlyph, TextEncoding

namespace glyphkiln {

// Every failure of parsing, building or saving. message() is the message
// glyphkiln prints for the same fault, byte for byte (without colour or the
// usage text that glyphkiln adds after some); what() is the same text up to
// its first NUL byte, which a font path or a character may hold.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message)
        : std::runtime_error(message), text_(std::make_shared<const std::string>(message)) {}
    const std::string& message() const noexcept { return *text_; }

private:
    std::shared_ptr<const std::string> text_;  // shared, so that copying the error can not fail
};

// Running out of memory anywhere, inside FreeType too; its message is
// "std::bad_alloc", as glyphkiln prints it. (When even this error can not be
// made, the call throws std::bad_alloc itself.)
class OutOfMemory : public Error {
public:
    OutOfMemory() : Error("std::bad_alloc") {}
};

// One font request: one configuration line.
struct FontRequest {
    // As a configuration line writes it: names the font in messages, and
    // orders the sets (path byte by byte, then size), as glyphkiln does. A
    // relative path is read against the working directory.
    std::string fontPath;
    // The font file's bytes when they are in memory already; null: the file
    // at fontPath is read. Requests may share one buffer.
    std::shared_ptr<const std::vector<std::uint8_t>> fontBytes;
    std::uint32_t pixelSize = 0;
    // Latin-1 bytes, one glyph each; empty: the 95 printable ASCII
    // characters 32..126.
    std::string characters;
};

// The requests of a configuration's bytes, with glyphkiln's own parser:
// the same rules and messages, lines counted from 1, each ending at a line
// feed ("Missing quote on line 4", "Invalid <configFile> format on line 4",
// "zor::Utility::convertToUnsigned Bad conversion of [15px] to unsigned").
// Text naming no font gives no requests.
// Cost: reads the text once; about 0.2 microseconds a line of 60 bytes.
// Throws Error, OutOfMemory.
std::vector<FontRequest> parseConfiguration(const std::string& text);

// The same for the configuration file `path`, read as glyphkiln reads it
// ("File [fonts.txt] zor::TextFileReader::TextFileReader can not open file
// for reading"); a file naming no font is refused as glyphkiln refuses it
// ("Invalid data inside fonts.txt. No font information found.").
// Cost: the file opened and read once (at most 256 MiB), then as above.
// Throws Error, OutOfMemory.
std::vector<FontRequest> loadConfiguration(const std::string& path);

// Builds the atlas in memory from `requests` (in configuration order) with
// `padding` blank pixels right of and below every glyph: image and sets are
// exactly what glyphkiln writes for the same configuration and padding,
// each set's glyphs in the order of its files. The atlas's file names are
// empty (and its format Container). No requests give an empty 64x0 atlas.
// It also holds what glyphkiln would refuse to write but memory can hold:
// more than 255 sets, names longer than 127 bytes, 256 glyphs in a set, a
// rectangle reaching past 65535; saveAtlas refuses those.
// Each set also carries its font's facts (GlyphSet::facts, known): the
// line metrics, the kerning pairs and the characters the font lacks, as
// addFontFactsFromConfiguration reads them.
// Cost: reads every font file whole (one at a time), renders every glyph
// with FreeType, then reads each font once more for its facts and shapes
// its character pairs with HarfBuzz; 19 ms for "typical" and 190 ms for
// "large", of which the facts take about 12 and 30 ms (glyphkiln's whole
// run takes 12 and 177 ms). Memory: the glyph bitmaps, the image and the
// font being read, as in glyphkiln's run, and about 4 MiB more for the
// facts (HarfBuzz's faces and one font's bytes): at its peak 13 MiB for
// "typical", 36 MiB for "large" (an 11.5 MB image), against 7 and 33 MiB
// for glyphkiln's run.
// Throws Error with glyphkiln's message for a font that can not be read or
// rendered ("FT_New_Face failed for PATH, size 12", "FT_Set_Pixel_Sizes
// failed for ...", "FT_Load_Char failed for ...", a font and size asked
// for twice, glyph pixels beyond 4 GiB); OutOfMemory, also when the system
// refuses FreeType memory (a reserve of 256 KiB per build then finishes the
// FreeType call that met the refusal; should that call need more, the
// process ends with status 1 after a line on standard error, as FreeType
// can not be handed a refusal on every path, nor an exception passed
// through it). What an atlas in
// memory can not hold, glyphkiln refuses too, naming a file, which here
// reads "can not build the atlas because" + glyphkiln's reason: an atlas
// larger than 65536x65536 pixels, and a glyph whose position or size
// passes 65535, whose left or top lies beyond -32768..32767 or whose
// advance is negative or above 65535 ("can not build the atlas because
// Distance from origin to top (40000) is out of range for [ A ] in
// DejaVu SansBook40000").
Atlas buildAtlas(const std::vector<FontRequest>& requests, std::uint32_t padding);

// Writes glyphkiln's files for `atlas`: baseName + "Atlas.ovx" and
// baseName + ".ovx" (Format::Container; the descriptor names the image as
// baseName + "Atlas.ovx"), or baseName + "Atlas.raw" and baseName +
// "Ascii.txt" (Format::Raw), byte for byte as glyphkiln writes them, and
// through glyphkiln's safe replacement: both files are written whole beside
// their targets before either replaces anything, so a failure leaves both
// old files as they were and no temporary file behind. (While the files are
// renamed, the calling thread's signals wait.)
// Cost: the two files encoded, written and flushed to disk: 2 ms for
// "typical" and 23 ms for "large" (1 and 12 ms of CPU), the rest waiting
// for the disk. Memory: the image file once more (+11 MiB for "large"),
// and the descriptor.
// Throws Error with glyphkiln's message for each of its checks, in its
// order: the atlas size, the image file name longer than 127 bytes
// (Container), more than 255 sets, a set name longer than 127 bytes, more
// than 255 glyphs in a set, a value out of its field's range ("can not
// create fonts.ovx file because X2 texture coordinate (65536) is out of
// range for [ A ] in ..."), and for a file that can not be written ("can
// not create fontsAtlas.ovx file because it could not be opened for
// writing", "... because writing to it failed"); OutOfMemory. An atlas made
// by hand whose image does not hold width x height bytes, or with a glyph
// rectangle outside the image, is refused before anything is written.
void saveAtlas(const Atlas& atlas, const std::string& baseName, Format format);

// Gives every set of `atlas`, loaded from files (which hold no font facts),
// the facts of its font, read from the configuration the atlas was made
// from as glyphkiln-inspect --config reads it: with glyphkiln's parser and
// rules (relative font paths against the working directory, face 0), the
// configuration's sets matched to the atlas's (the same names, order and
// characters). For each set: FreeType's line metrics at its size in whole
// pixels (size->metrics >> 6), the characters the font has no glyph for,
// and the kerning HarfBuzz applies between every two of its characters
// (GPOS pair positioning where the font has a kerning feature there, its
// kern table otherwise; in whole pixels, nonzero pairs only).
// Cost: reads the configuration and every font file it names, and shapes
// each font's character pairs.
// Throws Error with glyphkiln-inspect's message, before changing anything,
// when the configuration does not make the atlas's sets, naming the first
// difference ("set 2 (DejaVu SansBook20) of the atlas is not what
// fonts.txt line 2 (DejaVuSans.ttf 21) makes: DejaVu SansBook21",
// "fonts.txt line 2 (...) asks for the character ! (33), which set 3 ...
// does not hold", "fonts.txt names no font", "fonts.txt line 4 (...)
// repeats the font and size of line 1, which glyphkiln refuses"), or a font
// can not be read ("fonts.txt line 2 (Gone.ttf 28): the font file can not
// be read"), or with glyphkiln's message for a configuration it can not
// parse; OutOfMemory (as buildAtlas).
void addFontFactsFromConfiguration(Atlas& atlas, const std::string& configPath);

// The same from the JSON that glyphkiln-inspect --config --json printed
// for the atlas: its sets must be the atlas's (as many, the same names in
// the same order, the same character codes), each with the "metrics",
// "kerning" and "missing" that --config adds. The JSON is read as the
// export writes it (objects, arrays, strings and integers; a string's
// bytes as written, each \u00XX escape the byte XX); kerning pairs and
// missing characters may come in any order.
// Cost: one pass over the text.
// Throws Error, before changing anything, naming the byte offset of what
// is wrong: JSON it can not read ("JSON offset 17: expected ',' or '}'"),
// other sets ("JSON offset 8: the export has 2 sets, the atlas 3"), an
// export made without --config, a member missing or of another kind, a
// value out of range, a character the set does not hold, a pair or a
// missing character listed twice; OutOfMemory.
void addFontFactsFromJson(Atlas& atlas, const std::string& jsonText);

}  // namespace glyphkiln
