#include "fonts/freetype_library.hpp"

#include <stdexcept>

#include "fonts/font_loader.hpp"
#include "fonts/freetype_memory.hpp"
#include "output/descriptor.hpp"
#include "platform/files.hpp"
#include "support/failure.hpp"

FT_Library FreeTypeLibrary::ftLibrary = nullptr;
FontRegistry FreeTypeLibrary::fontRegistry;

FreeTypeLibrary::FreeTypeLibrary(std::uint32_t padding, bool rawOutput, console::Console& out,
                                 OutOfMemoryReport reportOutOfMemory)
    : padding(padding), rawOutput(rawOutput), console(out), ftMemory(std::move(reportOutOfMemory)) {
    if (ftLibrary != nullptr) throw zor::Failure("FreeTypeLibrary can only be constructed once");
    FreeTypeLibraryHandle library = newFreeTypeLibrary(ftMemory);
    if (!library) throw zor::Failure("FT_Init_FreeType failed");
    ftLibrary = library.release();
}

FreeTypeLibrary::~FreeTypeLibrary() {
    // The face belongs to the library instance and goes before it.
    openFace.reset();
    // ftLibrary keeps its value, so that no second instance can be made.
    if (ftLibrary != nullptr) FreeTypeLibraryDone()(ftLibrary);
}

void FreeTypeLibrary::loadFontCharacters(const std::string& path, std::uint32_t pixelSize,
                                         const std::string& characters) {
    const std::string request = path + ", size " + std::to_string(pixelSize);

    auto found = fontRegistry.find(path);
    if (found != fontRegistry.end() && found->second->glyphSets.count(pixelSize) != 0) {
        throw zor::Failure("loadFontCharacters failed for " + request +
                                 "; this font face & size was already used");
    }
    if (found == fontRegistry.end()) {
        found = fontRegistry.emplace(path, std::make_shared<zor::FontSizes>()).first;
    }
    const std::shared_ptr<zor::FontSizes> sizes = found->second;
    fontPaths.push_back(path);

    const FT_Face face = faceFor(path, request);
    const FT_Error sizeError = FT_Set_Pixel_Sizes(face, 0, pixelSize);
    throwIfAllocationFailed(face->memory);
    if (sizeError != 0) {
        throw zor::Failure("FT_Set_Pixel_Sizes failed for " + request);
    }
    auto set = std::make_shared<zor::GlyphSet>();
    sizes->glyphSets[pixelSize] = set;
    set->name = glyphSetName(face->family_name, face->style_name, pixelSize);

    // Past the sets one descriptor holds the run is certain to be refused
    // before anything is written: those pixels are rendered and counted,
    // but never kept.
    ++loadedSets;
    const bool keepPixels = loadedSets <= kMaxGlyphSets;
    const LoadRequest limits{path, pixelSize, glyphPixelBytes, kMaxGlyphPixelBytes, keepPixels};
    rasteriseCharacters(face, characterSetFor(characters), limits, *set);
}

FT_Face FreeTypeLibrary::faceFor(const std::string& path, const std::string& request) {
    if (openFace && openPath == path) return openFace.get();
    // Close the previous file first, so that no more than one is ever open.
    openFace.reset();
    openPath.clear();
    FT_Face rawFace = nullptr;
    // A NUL byte would end the path early and open some other file. Only a
    // regular file is read: a directory, a pipe or a device fails at once.
    if (path.find('\0') != std::string::npos || !platform::readRegularFile(path, openFontBytes)) {
        throw zor::Failure("FT_New_Face failed for " + request);
    }
    const FT_Error error = FT_New_Memory_Face(ftLibrary, openFontBytes.data.get(),
                                              static_cast<FT_Long>(openFontBytes.size), 0, &rawFace);
    FreeTypeFaceHandle face(error == 0 ? rawFace : nullptr);
    throwIfAllocationFailed(&ftMemory.functions);
    if (error != 0) throw zor::Failure("FT_New_Face failed for " + request);
    openFace = std::move(face);
    openPath = path;
    return rawFace;
}
