// FreeTypeLibrary: glyphkiln's one gateway to FreeType. It loads font files
// at pixel sizes into the registry of its LoadedFonts, builds the atlas
// from it and writes glyphkiln's files. The program makes one per process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "fonts/font_registry.hpp"
#include "fonts/loaded_fonts.hpp"
#include "platform/console.hpp"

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

    const FontRegistry& registry() const { return fonts->registry(); }

private:
    std::uint32_t padding;
    bool rawOutput;
    console::Console& console;
    std::unique_ptr<LoadedFonts> fonts;  // made once the one-per-process rule allows it

    static bool constructed;  // a FreeTypeLibrary has started FreeType in this process
};
