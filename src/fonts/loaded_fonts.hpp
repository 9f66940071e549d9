// The fonts of one build: a FreeType library instance of its own, the
// registry of the glyph sets loaded through it, and the face kept open
// from one request to the next. Nothing is shared between two of these,
// so builds on different threads run side by side; one is used by one
// thread at a time.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "fonts/font_bytes.hpp"
#include "fonts/font_registry.hpp"
#include "fonts/freetype_handles.hpp"
#include "fonts/freetype_memory.hpp"

class LoadedFonts {
public:
    // Starts the FreeType instance; fails with "FT_Init_FreeType failed"
    // when it does not start. The pixels of the sets loaded after the first
    // `setsWithPixels` are rendered, checked and counted, but not kept. An
    // allocation that fails inside a FreeType call ends the load with
    // std::bad_alloc after the call, or, when even the instance's reserve
    // can not give it, ends the process through `reportOutOfMemory`
    // (fonts/freetype_memory.hpp).
    explicit LoadedFonts(OutOfMemoryReport reportOutOfMemory,
                         std::uint64_t setsWithPixels = std::numeric_limits<std::uint64_t>::max());
    LoadedFonts(const LoadedFonts&) = delete;
    LoadedFonts& operator=(const LoadedFonts&) = delete;

    // Rasterises `characters` (the bytes 32..126 when empty) of the font at
    // `pixelSize` and files them in the registry as one glyph set under
    // `path`. The font is `bytes` when given (they must stay unchanged while
    // its face is open), else the file at `path`, read whole. `path` names
    // the font in messages, as in "FT_New_Face failed for PATH, size 12".
    void load(const std::string& path, const std::shared_ptr<const std::vector<std::uint8_t>>& bytes,
              std::uint32_t pixelSize, const std::string& characters);

    const FontRegistry& registry() const { return fonts; }
    // Every request's font path, in request order.
    const std::vector<std::string>& requestedPaths() const { return paths; }
    // Forgets every loaded set.
    void clear() { fonts.clear(); }

    // The most glyph pixel bytes one build may hold; more than any atlas can take.
    static constexpr std::uint64_t kMaxGlyphPixelBytes = 4294967296ull;

private:
    // The face of the font: the one still open from the previous request
    // when that named the same path and bytes, a newly opened one otherwise.
    FT_Face faceFor(const std::string& path, const std::shared_ptr<const std::vector<std::uint8_t>>& bytes,
                    const std::string& request);

    NotedMemory memory;              // the memory functions `library` allocates through
    FreeTypeLibraryHandle library;   // after `memory`, so that it goes first
    std::uint64_t setsWithPixels;
    FontRegistry fonts;
    std::vector<std::string> paths;
    std::uint64_t glyphPixelBytes = 0;  // pixel bytes of every glyph loaded so far
    std::uint64_t loadedSets = 0;       // glyph sets loaded so far
    // The last face opened, kept for the next request of the same font: the
    // sizes of one file usually follow each other, and opening a face costs
    // as much as rendering several glyphs. One face at most stays open,
    // with its bytes (fonts/font_bytes.hpp).
    std::string openPath;
    FontBytes openBytes;
    FreeTypeFaceHandle openFace;  // after the bytes it reads and the library, so that it goes first
};
