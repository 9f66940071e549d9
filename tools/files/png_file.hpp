// Encoding an 8-bit PNG with libpng into memory: grey (1 channel), grey
// and alpha (2), RGB (3) or RGBA (4). The bytes are written to disk with
// the run's other outputs (run_outputs.hpp).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The PNG of `pixels` (rows top first, `channels` bytes per pixel), for
// the file `path`, which messages name. Throws std::runtime_error naming
// the file when it can not be encoded, also for an image without pixels,
// which PNG can not hold, and std::bad_alloc when memory ran out during
// any libpng call, whatever libpng made of it.
std::vector<std::uint8_t> encodePng(const std::string& path, std::uint32_t width, std::uint32_t height,
                                    int channels, const std::vector<std::uint8_t>& pixels);

// Row `y` of an image (width x channels bytes, y from 0 down), valid until
// the next call. Must not throw.
using PngRows = std::function<const std::uint8_t*(std::uint32_t y)>;

// The same, from rows made one at a time, so that a page made from another
// image needs no second copy of the whole image. Throws as above but for
// the pixel count, which is the rows' to keep.
std::vector<std::uint8_t> encodePng(const std::string& path, std::uint32_t width, std::uint32_t height,
                                    int channels, const PngRows& rows);
