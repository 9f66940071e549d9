/*
 * Expands a glyph bitmap in one of several packed pixel formats into 8-bit grey bytes, appended to
 * out top row first with no gaps between rows. An unsupported mode, a pitch too short for a row or
 * a null buffer returns false; an empty bitmap returns true and appends nothing. 256-level grey is
 * copied row by row, and every other mode is unpacked pixel by pixel into space resized up front.
 */
#include "fonts/bitmap_convert.hpp"

namespace {

// Bytes one row of `width` pixels needs in `mode`.
std::uint64_t rowBytes(SourceBitmap::Mode mode, std::uint64_t width) {
    switch (mode) {
        // Mono packs 8 pixels per byte, so 10 pixels need 2 bytes.
        case SourceBitmap::Mode::Mono: return (width + 7) / 8;
        case SourceBitmap::Mode::Gray2: return (width + 3) / 4;
        case SourceBitmap::Mode::Gray4: return (width + 1) / 2;
        default: return width;
    }
}

}  // namespace

bool convertBitmap(const SourceBitmap& source, std::vector<std::uint8_t>& out) {
    if (source.mode == SourceBitmap::Mode::Other) return false;
    const std::uint64_t width = source.width;
    const std::uint64_t rows = source.rows;
    if (width == 0 || rows == 0) return true;
    // Only the size of the pitch is the stride; its sign only chooses the row order.
    const std::uint64_t stride = source.pitch < 0 ? static_cast<std::uint64_t>(-source.pitch)
                                                  : static_cast<std::uint64_t>(source.pitch);
    if (stride < rowBytes(source.mode, width) || source.buffer == nullptr) return false;

    const bool plainGrey = source.mode == SourceBitmap::Mode::Gray8 &&
                           (source.grayLevels == 256 || source.grayLevels < 2);
    if (plainGrey) {
        // The usual case: the rows as they are, each byte written once.
        out.reserve(out.size() + width * rows);
        for (std::uint64_t r = 0; r < rows; ++r) {
            const std::uint64_t sourceRow = source.pitch < 0 ? rows - 1 - r : r;
            const std::uint8_t* row = source.buffer + sourceRow * stride;
            out.insert(out.end(), row, row + width);
        }
        return true;
    }

    const std::size_t start = out.size();
    out.resize(start + width * rows);
    std::uint8_t* target = out.data() + start;
    for (std::uint64_t r = 0; r < rows; ++r) {
        // FreeType's buffer always begins with the top row in memory order
        // for positive pitch; with negative pitch the top row is the last.
        const std::uint64_t sourceRow = source.pitch < 0 ? rows - 1 - r : r;
        const std::uint8_t* row = source.buffer + sourceRow * stride;
        std::uint8_t* dest = target + r * width;
        switch (source.mode) {
            case SourceBitmap::Mode::Gray8: {
                // Fewer grey levels than 256, scaled up to the full range.
                const unsigned top = source.grayLevels - 1;
                for (std::uint64_t c = 0; c < width; ++c) {
                    const unsigned v = row[c] > top ? top : row[c];
                    // Rounds to nearest: with 16 levels, top is 15, so 7 becomes (1785+7)/15 = 119
                    // and 15 becomes 255.
                    dest[c] = static_cast<std::uint8_t>((v * 255 + top / 2) / top);
                }
                break;
            }
            case SourceBitmap::Mode::Mono:
                for (std::uint64_t c = 0; c < width; ++c) {
                    // Most significant bit first: pixel 9 is bit 0x40 of byte 1.
                    dest[c] = (row[c >> 3] & (0x80u >> (c & 7))) ? 255 : 0;
                }
                break;
            case SourceBitmap::Mode::Gray2:
                for (std::uint64_t c = 0; c < width; ++c) {
                    const unsigned v = (row[c >> 2] >> (6 - 2 * (c & 3))) & 3u;
                    // Values 0 to 3 times 85 span 0 to 255.
                    dest[c] = static_cast<std::uint8_t>(v * 85);
                }
                break;
            case SourceBitmap::Mode::Gray4:
                for (std::uint64_t c = 0; c < width; ++c) {
                    const unsigned v = (row[c >> 1] >> (4 - 4 * (c & 1))) & 15u;
                    // High nibble first; times 17 maps 15 to 255.
                    dest[c] = static_cast<std::uint8_t>(v * 17);
                }
                break;
            case SourceBitmap::Mode::Other: break;
        }
    }
    return true;
}
