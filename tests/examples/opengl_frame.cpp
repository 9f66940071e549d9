// The comparing end of the OpenGL example's test (check_opengl_text.cmake).
//
//   opengl_frame FRAME_PGM RENDER_PNG FONT SIZE TEXT LEFT TOP
//
// FRAME_PGM is the example's window (white text over black), RENDER_PNG
// glyphkiln-inspect --render of TEXT from glyphkiln's atlas of FONT at SIZE
// with --config, and LEFT, TOP where the example says the text's box lies
// in the window. The text is laid out again as the example lays it out
// (buildAtlas, layoutText), which says where each glyph's bitmap lies in
// the box.
//
// Inside the box, where at most one glyph has ink, the frame is the render
// to one step of 8-bit rounding. Where the ink of two glyphs meets, --render
// keeps the larger coverage while OpenGL blends one glyph over the other:
// there the frame is the glyphs blended in text order (premultiplied
// coverage over what is there), again to one step. Outside the box the
// frame is black. Exit status 0 when all of that holds and some ink lies
// inside another glyph's rectangle, where drawing without blending would
// black it out.
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <glyphkiln/glyphkiln.hpp>

namespace {

struct Picture {
    std::int64_t width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    int at(std::int64_t column, std::int64_t row) const {
        return pixels[static_cast<std::size_t>(row * width + column)];
    }
};

// A binary PGM of 8-bit samples, as the example writes it.
Picture readPgm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    Picture picture;
    in >> magic >> picture.width >> picture.height >> maximum;
    in.get();  // the one whitespace byte before the samples
    if (!in || magic != "P5" || maximum != 255 || picture.width <= 0 || picture.height <= 0) {
        throw std::runtime_error(path + " is not an 8-bit binary PGM");
    }
    picture.pixels.resize(static_cast<std::size_t>(picture.width * picture.height));
    if (!in.read(reinterpret_cast<char*>(picture.pixels.data()), static_cast<std::streamsize>(picture.pixels.size()))) {
        throw std::runtime_error(path + " is cut short");
    }
    return picture;
}

// A PNG as 8-bit grey, decoded by libpng.
Picture readPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        throw std::runtime_error("libpng can not read " + path + ": " + image.message);
    }
    image.format = PNG_FORMAT_GRAY;
    Picture picture{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        throw std::runtime_error("libpng can not decode " + path + ": " + image.message);
    }
    return picture;
}

int compare(const Picture& frame, const Picture& render, const glyphkiln::Atlas& atlas,
            const glyphkiln::TextLayout& layout, std::int64_t left, std::int64_t top) {
    if (render.width != layout.width || render.height != layout.height) {
        std::cout << "the render is " << render.width << "x" << render.height << ", the layout's box "
                  << layout.width << "x" << layout.height << "\n";
        return 1;
    }
    if (left < 0 || top < 0 || left + render.width > frame.width || top + render.height > frame.height) {
        std::cout << "the box at " << left << "," << top << " does not fit the " << frame.width << "x"
                  << frame.height << " frame\n";
        return 1;
    }
    // Per pixel of the box: the glyphs blended in order, how many have ink
    // there and how many rectangles cover it.
    const std::size_t size = render.pixels.size();
    std::vector<double> blended(size, 0.0);
    std::vector<int> inks(size, 0), boxes(size, 0);
    for (const glyphkiln::PlacedGlyph& g : layout.glyphs) {
        for (int r = 0; r < g.height; ++r) {
            for (int c = 0; c < g.width; ++c) {
                const std::size_t i = static_cast<std::size_t>((g.y + r) * render.width + g.x + c);
                const double coverage = atlas.image.at(g.atlasX + c, g.atlasY + r) / 255.0;
                blended[i] = coverage + blended[i] * (1.0 - coverage);
                inks[i] += coverage > 0;
                ++boxes[i];
            }
        }
    }

    std::size_t ink = 0, inkInOtherBox = 0, overlap = 0, overlapOff = 0, equal = 0, offByOne = 0, offByMore = 0;
    std::size_t outside = 0;
    for (std::int64_t row = 0; row < frame.height; ++row) {
        for (std::int64_t column = 0; column < frame.width; ++column) {
            const int f = frame.at(column, row);
            const std::int64_t x = column - left, y = row - top;
            if (x < 0 || y < 0 || x >= render.width || y >= render.height) {
                outside += f != 0;
                continue;
            }
            const std::size_t i = static_cast<std::size_t>(y * render.width + x);
            const int difference = f - render.at(x, y);
            ink += render.pixels[i] != 0;
            inkInOtherBox += inks[i] >= 1 && boxes[i] >= 2;
            if (inks[i] >= 2) {
                ++overlap;
                overlapOff += std::abs(f - static_cast<int>(std::lround(blended[i] * 255))) > 1;
            } else if (difference == 0) {
                ++equal;
            } else if (std::abs(difference) == 1) {
                ++offByOne;
            } else {
                ++offByMore;
            }
        }
    }
    std::cout << frame.width << "x" << frame.height << " frame, the " << render.width << "x" << render.height
              << " box at " << left << "," << top << ": " << ink << " pixels with ink, " << inkInOtherBox
              << " of them inside another glyph's rectangle\n"
              << "ink overlapping ink: " << overlap << " pixels, " << overlapOff
              << " not the glyphs blended in order\n"
              << "elsewhere in the box: " << equal << " equal to the render, " << offByOne << " off by one, "
              << offByMore << " off by more\n"
              << "lit outside the box: " << outside << "\n";
    const bool passed = ink > 0 && inkInOtherBox > 0 && overlapOff == 0 && offByMore == 0 && outside == 0;
    std::cout << (passed ? "the frame matches the render" : "the frame does not match the render") << "\n";
    return passed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 8) {
        std::cerr << "usage: opengl_frame FRAME_PGM RENDER_PNG FONT SIZE TEXT LEFT TOP\n";
        return 2;
    }
    try {
        glyphkiln::FontRequest request;
        request.fontPath = argv[3];
        request.pixelSize = static_cast<std::uint32_t>(std::stoul(argv[4]));
        const glyphkiln::Atlas atlas = glyphkiln::buildAtlas({request}, 2);
        const glyphkiln::TextLayout layout =
            glyphkiln::layoutText(atlas, atlas.sets.at(0).name, argv[5], glyphkiln::TextEncoding::Utf8);
        return compare(readPgm(argv[1]), readPng(argv[2]), atlas, layout, std::atoll(argv[6]), std::atoll(argv[7]));
    } catch (const std::exception& e) {
        std::cerr << "opengl_frame: " << e.what() << "\n";
        return 1;
    }
}
