/*
 * Reads line metrics, missing characters and kerning pairs from one font at a time, opened on a
 * FreeType library made by newFreeTypeLibrary. open must succeed before setPixelSize or facts is
 * called, since both dereference the open face and facts uses the kerning that open builds. Each
 * FreeType call is followed by throwIfAllocationFailed, so a refused allocation surfaces as
 * std::bad_alloc.
 */
#include "fonts/font_facts.hpp"

#include <stdexcept>
#include <utility>

FontFactsReader::FontFactsReader(OutOfMemoryReport report) : memory(std::move(report)) {
    library = newFreeTypeLibrary(memory);
    if (!library) throw std::runtime_error("FreeType does not start");
}

FontFactsReader::Opening FontFactsReader::open(const std::string& path,
                                               const std::shared_ptr<const std::vector<std::uint8_t>>& bytes) {
    // The kerning and the face both read the old bytes, so they are dropped before fontBytes.load
    // replaces them.
    kerning.reset();
    openFace.reset();
    if (!fontBytes.load(path, bytes)) return Opening::Unreadable;
    const unsigned char* const data = fontBytes.data();
    const std::size_t size = fontBytes.size();
    FT_Face face = nullptr;
    const FT_Error error = FT_New_Memory_Face(library.get(), data, static_cast<FT_Long>(size), 0, &face);
    // Stored before the allocation check, so a face that was made is still closed when that check
    // throws.
    openFace.reset(error == 0 ? face : nullptr);
    throwIfAllocationFailed(&memory.functions);
    if (error != 0) return Opening::NotAFont;
    kerning = std::make_unique<PairKerning>(data, size);
    return Opening::Opened;
}

bool FontFactsReader::setPixelSize(std::uint32_t pixelSize) {
    const FT_Error error = FT_Set_Pixel_Sizes(openFace.get(), 0, pixelSize);
    throwIfAllocationFailed(openFace->memory);
    return error == 0;
}

glyphkiln::FontFacts FontFactsReader::facts(const std::set<std::uint8_t>& characters, std::uint32_t pixelSize) {
    const FT_Face face = openFace.get();
    const FT_Size_Metrics& size = face->size->metrics;
    glyphkiln::FontFacts out;
    out.known = true;
    // FreeType gives 26.6 fixed point, so an ascender of 832 becomes 13 pixels.
    out.metrics.ascender = static_cast<std::int32_t>(size.ascender >> 6);
    out.metrics.descender = static_cast<std::int32_t>(size.descender >> 6);
    out.metrics.lineHeight = static_cast<std::int32_t>(size.height >> 6);
    for (const std::uint8_t c : characters) {
        if (FT_Get_Char_Index(face, c) == 0) out.missing.push_back(c);
    }
    throwIfAllocationFailed(face->memory);
    out.kerning = kerning->pairs(std::vector<std::uint8_t>(characters.begin(), characters.end()), pixelSize);
    return out;
}
