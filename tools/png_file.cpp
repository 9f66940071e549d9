/*
 * Encodes an 8-bit PNG straight into the named file with libpng. writePng checks the size, channel
 * count and pixel count, opens the file and hands it to encode, which writes the header and then
 * each row. libpng errors arrive through onError, which copies the message into a PngErrors buffer
 * and jumps back to encode's setjmp, so encode returns false and writePng throws with that
 * message. The FILE stays owned by a unique_ptr until a final fclose whose result is checked.
 */
#include "png_file.hpp"

#include <png.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// libpng reports errors by longjmp; the message is kept here until then.
struct PngErrors {
    char message[256] = "";
};

// The message is copied (cut to 255 characters) before png_longjmp, because control never comes
// back here; it resumes at the setjmp in encode.
void onError(png_structp png, png_const_charp message) {
    auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
    std::snprintf(errors->message, sizeof errors->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are dropped; only errors end the write.
void onWarning(png_structp, png_const_charp) {}

// writePng passes only 1 to 4 channels, so the default case stands for 4.
int colourType(int channels) {
    switch (channels) {
        case 1: return PNG_COLOR_TYPE_GRAY;
        case 2: return PNG_COLOR_TYPE_GRAY_ALPHA;
        case 3: return PNG_COLOR_TYPE_RGB;
        default: return PNG_COLOR_TYPE_RGB_ALPHA;
    }
}

// Plain C data only between setjmp and any longjmp, so nothing needs
// unwinding. Returns false with errors->message filled on failure.
bool encode(std::FILE* file, std::uint32_t width, std::uint32_t height, int channels,
            const std::uint8_t* pixels, PngErrors* errors) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, errors, onError, onWarning);
    if (png == nullptr) {
        std::snprintf(errors->message, sizeof errors->message, "libpng could not start");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // setjmp returns nonzero when onError jumps back; both structs are then freed and encode
    // returns false.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, colourType(channels), PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Bytes per row: 100 pixels wide with 3 channels gives 300, and row r starts r times that into
    // the pixels.
    const std::size_t stride = std::size_t{width} * static_cast<std::size_t>(channels);
    for (std::uint32_t row = 0; row < height; ++row) {
        png_write_row(png, pixels + row * stride);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

void writePng(const std::string& path, std::uint32_t width, std::uint32_t height, int channels,
              const std::vector<std::uint8_t>& pixels) {
    if (width == 0 || height == 0) {
        throw std::runtime_error("can not write " + path + ": an image of " + std::to_string(width) +
                                 "x" + std::to_string(height) + " pixels has nothing a PNG can hold");
    }
    if (channels < 1 || channels > 4) {
        throw std::runtime_error("can not write " + path + ": " + std::to_string(channels) +
                                 " channels per pixel is not a PNG colour type");
    }
    // Example: a 4x2 image with 3 channels needs exactly 24 bytes.
    if (pixels.size() != std::size_t{width} * height * static_cast<std::size_t>(channels)) {
        throw std::runtime_error("can not write " + path + ": the pixels do not match the image size");
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) throw std::runtime_error("can not write " + path + ": it could not be opened for writing");
    PngErrors errors;
    if (!encode(file.get(), width, height, channels, pixels.data(), &errors)) {
        throw std::runtime_error("can not write " + path + ": " + errors.message);
    }
    // Flushing first makes buffered bytes reach the file, so a failed write is reported while the
    // file is still open.
    if (std::fflush(file.get()) != 0 || std::ferror(file.get())) {
        throw std::runtime_error("can not write " + path + ": writing to it failed");
    }
    // release hands the FILE over so FileCloser does not close it a second time; fclose's result
    // is checked because closing can still fail to write.
    if (std::fclose(file.release()) != 0) {
        throw std::runtime_error("can not write " + path + ": writing to it failed");
    }
}
