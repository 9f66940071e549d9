/*
 * Turns bytes into text in two steps. deflateBase64 compresses them into a single zlib stream in a
 * buffer sized up front by deflateBound, feeding zlib pieces small enough for its 32-bit counts,
 * and then passes only the bytes written to base64. DeflateStream ties deflateEnd to scope, so
 * every exit from deflateBase64, including a throw, frees zlib's state.
 */
#include "files/deflate_base64.hpp"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

std::string base64(const std::uint8_t* bytes, std::size_t size) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters per started group of three bytes: 5 bytes give 8 characters.
    out.reserve((size + 2) / 3 * 4);
    for (std::size_t i = 0; i < size; i += 3) {
        const std::size_t left = size - i;
        // Up to three bytes are packed into 24 bits, absent ones as zero. "M" (0x4D) alone gives
        // 0x4D0000, whose first two 6-bit parts, 19 and 16, give "TQ" before the "==" padding.
        const std::uint32_t group = std::uint32_t{bytes[i]} << 16 |
                                    (left > 1 ? std::uint32_t{bytes[i + 1]} << 8 : 0u) |
                                    (left > 2 ? std::uint32_t{bytes[i + 2]} : 0u);
        out += kAlphabet[group >> 18 & 63];
        out += kAlphabet[group >> 12 & 63];
        out += left > 1 ? kAlphabet[group >> 6 & 63] : '=';
        out += left > 2 ? kAlphabet[group & 63] : '=';
    }
    return out;
}

namespace {

// Ends a zlib stream however the compression ends.
struct DeflateStream {
    z_stream z{};
    ~DeflateStream() { deflateEnd(&z); }
};

}  // namespace

std::string deflateBase64(const std::vector<std::uint8_t>& bytes) {
    // deflateBound takes the size as uLong, 32 bits on Windows.
    if (bytes.size() > std::numeric_limits<uLong>::max() / 2) {
        throw std::runtime_error("the image is too large to compress in one piece");
    }
    const auto failed = [](int status) {
        return std::runtime_error("zlib could not compress the image (status " + std::to_string(status) + ")");
    };
    DeflateStream stream;
    // Z_RLE: matches only with the byte just before, whatever the level.
    int status = deflateInit2(&stream.z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_RLE);
    if (status != Z_OK) throw failed(status);
    std::vector<std::uint8_t> packed(deflateBound(&stream.z, static_cast<uLong>(bytes.size())));
    // z_stream counts what it is given in uInt, 32 bits: larger sizes go in
    // pieces.
    constexpr std::size_t kPiece = std::numeric_limits<uInt>::max();
    std::size_t inLeft = bytes.size();
    std::size_t outLeft = packed.size();
    stream.z.next_in = const_cast<Bytef*>(bytes.data());
    stream.z.next_out = packed.data();
    // Each pass refills whichever count zlib used up. Z_FINISH is asked for only once the last
    // input piece is handed over, and any status other than Z_OK ends the loop, with Z_STREAM_END
    // on success.
    do {
        if (stream.z.avail_in == 0) {
            stream.z.avail_in = static_cast<uInt>(std::min(inLeft, kPiece));
            inLeft -= stream.z.avail_in;
        }
        if (stream.z.avail_out == 0) {
            stream.z.avail_out = static_cast<uInt>(std::min(outLeft, kPiece));
            outLeft -= stream.z.avail_out;
        }
        status = deflate(&stream.z, inLeft == 0 ? Z_FINISH : Z_NO_FLUSH);
    } while (status == Z_OK);
    if (status != Z_STREAM_END) throw failed(status);
    // Bytes written are the buffer size, less the room never handed to zlib (outLeft), less the
    // room handed over but left unused (avail_out).
    return base64(packed.data(), packed.size() - outLeft - stream.z.avail_out);
}
