// ftfloor: the FreeType work of a configuration file and the writing of
// as many output bytes as glyphkiln writes, as the floor that glyphkiln's
// run time is measured against.
//
//   ftfloor <configFile.txt> [imageBytes descriptorBytes]
//
// Request by request, in file order: read the font file whole with
// ordinary reads, as glyphkiln does (once for consecutive requests of one
// file), open the face from memory, set the pixel size,
// load and render every requested character with FT_LOAD_RENDER, and copy
// each bitmap into memory that stays alive until the end. Then, given the
// sizes of glyphkiln's two output files, two zero-filled buffers of those
// sizes replace the floor's own files beside the configuration (base name
// + "FloorAtlas.bin" and "Floor.bin") through the program's own file
// replacement: both written completely, then both put in place. No
// ordering, placement or encoding; one summary line on standard output.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "library/config_file.hpp"
#include "fonts/freetype_handles.hpp"
#include "platform/files.hpp"
#include "platform/staged_file.hpp"

namespace {

// The distinct bytes of `characters` in ascending order; 32..126 when empty.
std::vector<std::uint8_t> charactersOf(const std::string& characters) {
    bool wanted[256] = {};
    if (characters.empty()) {
        for (int c = 32; c <= 126; ++c) wanted[c] = true;
    } else {
        for (char c : characters) wanted[static_cast<std::uint8_t>(c)] = true;
    }
    std::vector<std::uint8_t> result;
    for (int c = 0; c < 256; ++c) {
        if (wanted[c]) result.push_back(static_cast<std::uint8_t>(c));
    }
    return result;
}

// Copies the top-down rows of an 8-bit bitmap without their row padding,
// writing each byte once (no zero fill before the copy).
std::vector<std::uint8_t> copyBitmap(const FT_Bitmap& bitmap) {
    const std::size_t width = bitmap.width;
    const std::size_t rows = bitmap.rows;
    std::vector<std::uint8_t> pixels;
    if (width == 0 || rows == 0 || bitmap.buffer == nullptr) return pixels;
    pixels.reserve(width * rows);
    const std::size_t stride = static_cast<std::size_t>(bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch);
    const std::size_t rowBytes = stride < width ? stride : width;
    for (std::size_t r = 0; r < rows; ++r) {
        const std::uint8_t* row = bitmap.buffer + (bitmap.pitch < 0 ? rows - 1 - r : r) * stride;
        pixels.insert(pixels.end(), row, row + rowBytes);
    }
    return pixels;
}

// The font file last read, kept while the requests name the same file.
struct FontFile {
    std::string path;
    platform::FileBytes bytes;
};

std::size_t rasterise(FT_Library library, const FontInfo& font, FontFile& file,
                      std::vector<std::vector<std::uint8_t>>& bitmaps) {
    const std::string request = font.fontPath + ", size " + std::to_string(font.pixelSize);
    if (file.path != font.fontPath || !file.bytes.data) {
        file.path = font.fontPath;
        if (!platform::readRegularFile(font.fontPath, file.bytes)) {
            throw std::runtime_error("FT_New_Face failed for " + request);
        }
    }
    FT_Face rawFace = nullptr;
    if (FT_New_Memory_Face(library, file.bytes.data.get(), static_cast<FT_Long>(file.bytes.size), 0,
                           &rawFace) != 0) {
        throw std::runtime_error("FT_New_Face failed for " + request);
    }
    const FreeTypeFaceHandle face(rawFace);
    if (FT_Set_Pixel_Sizes(face.get(), 0, font.pixelSize) != 0) {
        throw std::runtime_error("FT_Set_Pixel_Sizes failed for " + request);
    }
    std::size_t glyphs = 0;
    for (std::uint8_t character : charactersOf(font.characters)) {
        if (FT_Load_Char(face.get(), character, FT_LOAD_RENDER) != 0) {
            throw std::runtime_error("FT_Load_Char failed for " + request);
        }
        bitmaps.push_back(copyBitmap(face->glyph->bitmap));
        ++glyphs;
    }
    return glyphs;
}

// Writes `imageBytes` and `descriptorBytes` zero bytes as glyphkiln writes
// its two files: each staged completely, then both committed.
void writeOutput(const std::string& baseName, std::size_t imageBytes, std::size_t descriptorBytes) {
    std::unique_ptr<StagedFile> image;
    {
        const std::vector<std::uint8_t> bytes(imageBytes);
        image = std::make_unique<StagedFile>(baseName + "FloorAtlas.bin", bytes.data(), bytes.size());
    }
    const std::vector<std::uint8_t> bytes(descriptorBytes);
    StagedFile descriptor(baseName + "Floor.bin", bytes.data(), bytes.size());
    commitTogether({image.get(), &descriptor});
}

std::size_t byteCount(const char* text) {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0') throw std::runtime_error(std::string("not a byte count: ") + text);
    return static_cast<std::size_t>(value);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: ftfloor <configFile.txt> [imageBytes descriptorBytes]\n");
        return 2;
    }
    try {
        const std::vector<FontInfo> fonts = parseConfigFile(argv[1]);
        const InitFreeTypeHandle library = initFreeType();
        if (!library) throw std::runtime_error("FT_Init_FreeType failed");
        std::vector<std::vector<std::uint8_t>> bitmaps;
        std::size_t glyphs = 0;
        FontFile file;
        for (const FontInfo& font : fonts) glyphs += rasterise(library.get(), font, file, bitmaps);
        std::uint64_t pixelBytes = 0;
        for (const auto& b : bitmaps) pixelBytes += b.size();
        if (argc == 4) {
            const std::string config = argv[1];
            const std::string::size_type dot = config.rfind('.');
            writeOutput(dot == std::string::npos ? config : config.substr(0, dot),
                        byteCount(argv[2]), byteCount(argv[3]));
        }
        // One line for the benchmark runner: it bounds glyphkiln's memory.
        std::printf("glyphs %zu pixel-bytes %llu\n", glyphs,
                    static_cast<unsigned long long>(pixelBytes));
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ftfloor: %s\n", error.what());
        return 1;
    }
}
