// What a font says of a glyph set beyond its glyphs: line metrics, kerning
// and the characters it lacks (glyphkiln::FontFacts), read from the font
// itself with FreeType and HarfBuzz.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fonts/font_bytes.hpp"
#include "fonts/freetype_handles.hpp"
#include "fonts/freetype_memory.hpp"
#include "fonts/pair_kerning.hpp"
#include "glyphkiln/atlas_reader.hpp"

// One font open at a time, face 0, on a FreeType instance of its own; the
// kerning of the open font is kept while it stays open, so that its sizes
// one after another find their pairs cheaply (fonts/pair_kerning.hpp).
class FontFactsReader {
public:
    // Starts FreeType; throws std::runtime_error("FreeType does not start")
    // when it does not. `report` is called when FreeType runs out of
    // memory where no exception can be thrown (fonts/freetype_memory.hpp).
    explicit FontFactsReader(OutOfMemoryReport report);
    FontFactsReader(const FontFactsReader&) = delete;
    FontFactsReader& operator=(const FontFactsReader&) = delete;

    enum class Opening { Opened, Unreadable, NotAFont };

    // Opens face 0 of `bytes` when given (they must stay unchanged while
    // the font is open), else of the file at `path`, read whole; the font
    // open before is closed first. Unreadable: the file can not be read (a
    // path with a NUL byte included, which would name another file);
    // NotAFont: FreeType can not open it.
    Opening open(const std::string& path, const std::shared_ptr<const std::vector<std::uint8_t>>& bytes);

    // The open font at `pixelSize`; false when FreeType can not set it.
    bool setPixelSize(std::uint32_t pixelSize);

    // The open face, for its names; null before a font is open.
    FT_Face face() const { return openFace.get(); }

    // The facts for a set of `characters` at the size set last, `known`
    // true: FreeType's size metrics in whole pixels (>> 6), the characters
    // with no glyph in the font's character map, and the nonzero kerning
    // pairs (fonts/pair_kerning.hpp).
    glyphkiln::FontFacts facts(const std::set<std::uint8_t>& characters, std::uint32_t pixelSize);

private:
    NotedMemory memory;             // the memory functions `library` allocates through
    FreeTypeLibraryHandle library;  // after `memory`, so that it goes first
    FontBytes fontBytes;            // the open font's bytes
    FreeTypeFaceHandle openFace;    // after the bytes it reads and the library
    std::unique_ptr<PairKerning> kerning;  // reads the bytes too; goes first
};
