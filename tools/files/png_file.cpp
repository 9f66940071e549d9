#include "files/png_file.hpp"

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace {

// What one encoding shares with libpng's callbacks. libpng reports errors
// by longjmp; the message is kept here until then.
struct PngJob {
    std::vector<std::uint8_t>* bytes = nullptr;
    char message[256] = "";
    // An allocation was refused during the encoding: libpng's own, zlib's
    // (which go through libpng's) or the growth of `bytes`. Whatever libpng
    // did about it, the encoding then ran out of memory.
    bool outOfMemory = false;
};

PngJob& jobOf(png_structp png) { return *static_cast<PngJob*>(png_get_error_ptr(png)); }

void onError(png_structp png, png_const_charp message) {
    std::snprintf(jobOf(png).message, sizeof jobOf(png).message, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

png_voidp allocate(png_structp png, png_alloc_size_t size) {
    void* memory = std::malloc(size);
    if (memory == nullptr) static_cast<PngJob*>(png_get_mem_ptr(png))->outOfMemory = true;
    return memory;
}

void release(png_structp, png_voidp memory) { std::free(memory); }

void append(png_structp png, png_bytep data, png_size_t size) {
    PngJob& job = jobOf(png);
    bool grown = true;
    try {
        job.bytes->insert(job.bytes->end(), data, data + size);
    } catch (...) {  // std::bad_alloc or std::length_error: no room either way
        grown = false;
    }
    // Out of the catch block before leaving by longjmp.
    if (!grown) {
        job.outOfMemory = true;
        png_error(png, "out of memory");
    }
}

void flush(png_structp) {}

int colourType(int channels) {
    switch (channels) {
        case 1: return PNG_COLOR_TYPE_GRAY;
        case 2: return PNG_COLOR_TYPE_GRAY_ALPHA;
        case 3: return PNG_COLOR_TYPE_RGB;
        default: return PNG_COLOR_TYPE_RGB_ALPHA;
    }
}

// Plain C data only between setjmp and any longjmp, so nothing needs
// unwinding (`rows` is the caller's and does not throw). Returns false,
// with job->message filled when libpng said why, on failure.
bool encode(std::uint32_t width, std::uint32_t height, int channels, const PngRows& rows, PngJob* job) {
    png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, job, onError, onWarning, job,
                                                allocate, release);
    if (png == nullptr) {
        std::snprintf(job->message, sizeof job->message, "libpng could not start");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, job, append, flush);
    png_set_IHDR(png, info, width, height, 8, colourType(channels), PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Every row as its difference from the row above, and zlib looking only
    // for runs of one byte: on the benchmark atlases, whose empty pixels
    // make long runs, four to six times faster than libpng's default (every
    // filter tried on every row, zlib's default level), for PNGs from 2%
    // smaller to 30% larger (bench/README.md). In RGB (the boxes preview) a
    // grey pixel is three equal bytes, so runs end at every pixel: there
    // zlib's fastest level, which finds repeated strings, is as fast, and
    // its PNG is no larger than the default's.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    if (channels == 3) {
        png_set_compression_level(png, 1);
    } else {
        png_set_compression_strategy(png, Z_RLE);
    }
    png_write_info(png, info);
    for (std::uint32_t row = 0; row < height; ++row) {
        png_write_row(png, rows(row));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

void checkShape(const std::string& path, std::uint32_t width, std::uint32_t height, int channels) {
    if (width == 0 || height == 0) {
        throw std::runtime_error("can not write " + path + ": an image of " + std::to_string(width) +
                                 "x" + std::to_string(height) + " pixels has nothing a PNG can hold");
    }
    if (channels < 1 || channels > 4) {
        throw std::runtime_error("can not write " + path + ": " + std::to_string(channels) +
                                 " channels per pixel is not a PNG colour type");
    }
}

}  // namespace

std::vector<std::uint8_t> encodePng(const std::string& path, std::uint32_t width, std::uint32_t height,
                                    int channels, const PngRows& rows) {
    checkShape(path, width, height, channels);
    std::vector<std::uint8_t> bytes;
    PngJob job;
    job.bytes = &bytes;
    const bool encoded = encode(width, height, channels, rows, &job);
    if (job.outOfMemory) throw std::bad_alloc();
    if (!encoded) throw std::runtime_error("can not write " + path + ": " + job.message);
    return bytes;
}

std::vector<std::uint8_t> encodePng(const std::string& path, std::uint32_t width, std::uint32_t height,
                                    int channels, const std::vector<std::uint8_t>& pixels) {
    checkShape(path, width, height, channels);
    const std::size_t stride = std::size_t{width} * static_cast<std::size_t>(channels);
    if (pixels.size() != stride * height) {
        throw std::runtime_error("can not write " + path + ": the pixels do not match the image size");
    }
    return encodePng(path, width, height, channels,
                     [&pixels, stride](std::uint32_t row) { return pixels.data() + row * stride; });
}
