// FreeTypeLibrary: the program's one gateway to FreeType. It owns the
// FreeType library instance for its lifetime, loads font files at pixel
// sizes into the process-wide registry, and builds the atlas from it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "fonts/font_registry.hpp"
#include "fonts/freetype_handles.hpp"
#include "fonts/freetype_memory.hpp"
#include "platform/console.hpp"
#include "platform/files.hpp"

class FreeTypeLibrary {
public:
    // Starts FreeType. Fails with "FreeTypeLibrary can only be constructed
    // once" when a FreeTypeLibrary was constructed before in this process,
    // and with "FT_Init_FreeType failed" when FreeType does not start.
    // An allocation that fails inside a FreeType call ends the run with
    // std::bad_alloc after the call, or, when even the reserve can not give
    // it, at once through `reportOutOfMemory` (fonts/freetype_memory.hpp).
    FreeTypeLibrary(std::uint32_t padding, bool rawOutput, console::Console& out,
                    OutOfMemoryReport reportOutOfMemory);
    ~FreeTypeLibrary();

    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;

    // Rasterises `characters` (the bytes 32..126 when empty) of the font at
    // `path` and `pixelSize` and files them in the registry as one glyph set.
    void loadFontCharacters(const std::string& path, std::uint32_t pixelSize,
                            const std::string& characters);

    // Orders and places every loaded glyph, reports the layout, writes the
    // output files named after `baseName`, and empties the registry. Output
    // that would replace `configFileName` or a loaded font file is refused.
    void createAtlas(const std::string& baseName, const std::string& configFileName = "");

    static const FontRegistry& registry() { return fontRegistry; }

    // The most glyph pixel bytes one run may hold; more than any atlas can take.
    static constexpr std::uint64_t kMaxGlyphPixelBytes = 4294967296ull;

private:
    // The face of `path`: the one still open from the previous request when
    // that named the same path, a newly opened one otherwise.
    FT_Face faceFor(const std::string& path, const std::string& request);

    std::uint32_t padding;
    bool rawOutput;
    console::Console& console;
    NotedMemory ftMemory;  // the memory functions ftLibrary allocates through, with its reserve
    std::uint64_t glyphPixelBytes = 0;  // pixel bytes of every glyph loaded so far
    std::uint64_t loadedSets = 0;       // glyph sets loaded so far
    std::vector<std::string> fontPaths;  // every request's font path, in request order
    // The last face opened, kept for the next request of the same file: the
    // sizes of one file usually follow each other, and opening a face costs
    // as much as rendering several glyphs. One face at most stays open; its
    // file is read whole into `openFontBytes` (ordinary reads, so that a file
    // changed by someone else meanwhile is a damaged font, never a crash).
    std::string openPath;
    platform::FileBytes openFontBytes;
    FreeTypeFaceHandle openFace;  // after the bytes it reads, so that it goes first

    static FT_Library ftLibrary;        // null until the first construction; never reset
    static FontRegistry fontRegistry;   // every font loaded in this process
};
