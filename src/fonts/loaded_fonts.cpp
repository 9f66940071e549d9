/*
 * Loads one glyph set per request. load refuses a path and size already filed, files a new set,
 * gets the face through faceFor, sets the size, names the set and rasterises into it. faceFor
 * reuses the open face when path and bytes match, otherwise it opens a new one. All sets draw on
 * one shared pixel-byte total, and the sets past setsWithPixels keep no pixels.
 */
#include "fonts/loaded_fonts.hpp"

#include <utility>

#include "fonts/font_loader.hpp"
#include "support/failure.hpp"

LoadedFonts::LoadedFonts(OutOfMemoryReport reportOutOfMemory, std::uint64_t setsWithPixels)
    : memory(std::move(reportOutOfMemory)), setsWithPixels(setsWithPixels) {
    library = newFreeTypeLibrary(memory);
    if (!library) throw zor::Failure("FT_Init_FreeType failed");
}

void LoadedFonts::load(const std::string& path, const std::shared_ptr<const std::vector<std::uint8_t>>& bytes,
                       std::uint32_t pixelSize, const std::string& characters) {
    const std::string request = path + ", size " + std::to_string(pixelSize);

    auto found = fonts.find(path);
    // Checked before anything is filed, so a repeated path and size leaves the registry unchanged.
    if (found != fonts.end() && found->second->glyphSets.count(pixelSize) != 0) {
        throw zor::Failure("loadFontCharacters failed for " + request + "; this font face & size was already used");
    }
    if (found == fonts.end()) {
        found = fonts.emplace(path, std::make_shared<zor::FontSizes>()).first;
    }
    const std::shared_ptr<zor::FontSizes> sizes = found->second;
    // Recorded before the font is opened, so a path that then fails is still listed as a requested
    // input.
    paths.push_back(path);

    const FT_Face face = faceFor(path, bytes, request);
    const FT_Error sizeError = FT_Set_Pixel_Sizes(face, 0, pixelSize);
    throwIfAllocationFailed(face->memory);
    if (sizeError != 0) {
        throw zor::Failure("FT_Set_Pixel_Sizes failed for " + request);
    }
    auto set = std::make_shared<zor::GlyphSet>();
    // Filed before rasterising, so a set whose rasterisation throws stays in the registry in part.
    sizes->glyphSets[pixelSize] = set;
    set->name = glyphSetName(face->family_name, face->style_name, pixelSize);

    ++loadedSets;
    const bool keepPixels = loadedSets <= setsWithPixels;
    const LoadRequest limits{path, pixelSize, glyphPixelBytes, kMaxGlyphPixelBytes, keepPixels};
    rasteriseCharacters(face, characterSetFor(characters), limits, *set);
}

FT_Face LoadedFonts::faceFor(const std::string& path, const std::shared_ptr<const std::vector<std::uint8_t>>& bytes,
                             const std::string& request) {
    // Reused only when both the path and the given bytes match; the same path with other bytes
    // opens a new face.
    if (openFace && openPath == path && openBytes.given() == bytes) return openFace.get();
    // Close the previous font first, so that no more than one is ever open.
    openFace.reset();
    openPath.clear();
    if (!openBytes.load(path, bytes)) throw zor::Failure("FT_New_Face failed for " + request);
    const unsigned char* const data = openBytes.data();
    const std::size_t size = openBytes.size();
    FT_Face rawFace = nullptr;
    const FT_Error error = FT_New_Memory_Face(library.get(), data, static_cast<FT_Long>(size), 0, &rawFace);
    // Wrapped before the allocation check, so a face that was made is closed when that check
    // throws.
    FreeTypeFaceHandle face(error == 0 ? rawFace : nullptr);
    throwIfAllocationFailed(&memory.functions);
    if (error != 0) throw zor::Failure("FT_New_Face failed for " + request);
    openFace = std::move(face);
    openPath = path;
    return rawFace;
}
