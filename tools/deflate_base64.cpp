/*
 * Compresses a byte buffer with zlib in a single call and encodes the compressed bytes as standard
 * base64 with '=' padding. deflateBase64 sizes the output buffer with compressBound and then
 * passes the compressed bytes to base64.
 */
#include "deflate_base64.hpp"

#include <zlib.h>

#include <limits>
#include <stdexcept>

std::string base64(const std::uint8_t* bytes, std::size_t size) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    for (std::size_t i = 0; i < size; i += 3) {
        // Each pass packs up to three bytes into 24 bits, and bytes missing from a short tail
        // count as zero. For example, the single byte 0x4D gives the group 0x4D0000, which is
        // written as "TQ==".
        const std::size_t left = size - i;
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

std::string deflateBase64(const std::vector<std::uint8_t>& bytes) {
    // compress2 takes the sizes as uLong, 32 bits on Windows.
    if (bytes.size() > std::numeric_limits<uLong>::max() / 2) {
        throw std::runtime_error("the image is too large to compress in one piece");
    }
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<std::uint8_t> packed(size);
    const int status = compress2(packed.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()),
                                 Z_DEFAULT_COMPRESSION);
    if (status != Z_OK) throw std::runtime_error("zlib could not compress the image (status " + std::to_string(status) + ")");
    // compress2 wrote the compressed length back into size, so only those bytes are encoded.
    return base64(packed.data(), size);
}
