// Bytes made fit for a text file: compressed with zlib, then base64.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The zlib stream (RFC 1950) of `bytes` in standard base64 (RFC 4648,
// padded). Browsers undo it with atob and DecompressionStream("deflate").
// zlib's run-length strategy: on the benchmark atlases, whose empty pixels
// make long runs, five times as fast as its default level, for a stream 10
// to 25% larger (bench/README.md). Throws std::runtime_error when zlib
// fails.
std::string deflateBase64(const std::vector<std::uint8_t>& bytes);

// Standard base64 of `bytes`, padded with '='.
std::string base64(const std::uint8_t* bytes, std::size_t size);
