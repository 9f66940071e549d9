/*
 * Turns a request's character string into an ordered byte set, names glyph sets, and renders each
 * byte through FreeType into a GlyphData record appended to a GlyphSet. Each nonempty bitmap is
 * charged against the request's running pixel total and converted through convertBitmap. Any load
 * error, bitmap over the limit or bitmap that can't be converted throws zor::Failure.
 */
#include "fonts/font_loader.hpp"

#include <stdexcept>

#include "fonts/bitmap_convert.hpp"
#include "fonts/freetype_memory.hpp"
#include "support/failure.hpp"

std::set<std::uint8_t> characterSetFor(const std::string& characters) {
    std::set<std::uint8_t> set;
    if (characters.empty()) {
        // Empty means the printable ASCII default: 95 characters, from 32 (space) to 126.
        for (int c = 32; c <= 126; ++c) set.insert(static_cast<std::uint8_t>(c));
    } else {
        for (char c : characters) set.insert(static_cast<std::uint8_t>(c));
    }
    return set;
}

std::string glyphSetName(const char* family, const char* style, std::uint32_t pixelSize) {
    // No separator is added: family "Sans", style "Bold" and size 12 give "SansBold12".
    return std::string(family ? family : "") + (style ? style : "") + std::to_string(pixelSize);
}

namespace {

// Maps FreeType's pixel mode to the form convertBitmap takes; any mode not listed becomes Other.
SourceBitmap::Mode sourceMode(unsigned char pixelMode) {
    switch (pixelMode) {
        case FT_PIXEL_MODE_MONO: return SourceBitmap::Mode::Mono;
        case FT_PIXEL_MODE_GRAY2: return SourceBitmap::Mode::Gray2;
        case FT_PIXEL_MODE_GRAY4: return SourceBitmap::Mode::Gray4;
        case FT_PIXEL_MODE_GRAY: return SourceBitmap::Mode::Gray8;
        default: return SourceBitmap::Mode::Other;
    }
}

std::string describe(const LoadRequest& request) {
    return request.path + ", size " + std::to_string(request.pixelSize);
}

}  // namespace

void rasteriseCharacters(FT_Face face, const std::set<std::uint8_t>& characterSet,
                         const LoadRequest& request, zor::GlyphSet& set) {
    std::vector<std::uint8_t> discarded;
    for (std::uint8_t character : characterSet) {
        const FT_Error error = FT_Load_Char(face, character, FT_LOAD_RENDER);
        // This check comes before the error code, so a refused allocation ends as std::bad_alloc
        // even when FT_Load_Char also reports an error.
        throwIfAllocationFailed(face->memory);
        if (error != 0) {
            throw zor::Failure("FT_Load_Char failed for " + describe(request) +
                                     " character " + std::string(1, static_cast<char>(character)));
        }
        const FT_GlyphSlot slot = face->glyph;
        auto glyph = std::make_shared<zor::GlyphData>();
        glyph->left = slot->bitmap_left;
        glyph->top = slot->bitmap_top;
        // The advance is 26.6 fixed point, so 640 becomes 10 pixels.
        glyph->advance = static_cast<std::int32_t>(slot->advance.x >> 6);
        glyph->width = slot->bitmap.width;
        glyph->height = slot->bitmap.rows;
        glyph->character = character;

        // Widened to 64 bits so that width × height can't wrap.
        const std::uint64_t bytes = std::uint64_t{glyph->width} * glyph->height;
        if (bytes != 0) {
            // Written as a subtraction so the sum can't overflow, which holds while pixelBytes
            // starts at or below the limit. For example, with a limit of 100, 90 bytes used and a
            // 12-byte glyph, 12 > 10, so the glyph is refused.
            if (bytes > request.maxPixelBytes - request.pixelBytes) {
                throw zor::Failure("loadFontCharacters failed for " + describe(request) +
                                         "; the glyph pixels of this run would exceed " +
                                         std::to_string(request.maxPixelBytes) + " bytes");
            }
            SourceBitmap source;
            source.mode = sourceMode(slot->bitmap.pixel_mode);
            source.width = slot->bitmap.width;
            source.rows = slot->bitmap.rows;
            source.pitch = slot->bitmap.pitch;
            source.buffer = slot->bitmap.buffer;
            source.grayLevels = static_cast<std::uint32_t>(slot->bitmap.num_grays);
            // Pixels that are not kept are still converted, so that every
            // failure comes as it would, but into a buffer used again.
            std::vector<std::uint8_t>& pixels = request.keepPixels ? glyph->pixels : discarded;
            pixels.clear();
            pixels.reserve(bytes);
            if (!convertBitmap(source, pixels)) {
                throw zor::Failure(
                    "FT_Load_Char failed for " + describe(request) + " character " +
                    std::string(1, static_cast<char>(character)) + "; its bitmap pixel mode " +
                    std::to_string(slot->bitmap.pixel_mode) + " can not be converted");
            }
            // Counted whether the pixels are kept or not, so discarded sets use up the limit too.
            request.pixelBytes += bytes;
        }
        // A glyph with an empty bitmap, such as a space, still gets a record carrying its advance.
        set.glyphs.push_back(std::move(glyph));
    }
}
