// The two ends of the engine test (check_engine.cmake).
//
//   engine_frame place DESCRIPTOR SET TEXT [CONFIG]
//     prints "WIDTH HEIGHT X Y ADVANCE": the size of glyphkiln-inspect's
//     --render picture of TEXT, where an engine drawing TEXT with the
//     BMFont export must put the line's top left (pen origin, baseline -
//     base) to land every glyph on the same pixels, and the line's width
//     as an engine measures it: the advances plus the kerning.
//   engine_frame compare DESCRIPTOR SET TEXT RENDER_PNG ENGINE_PNG GREY [CONFIG]
//     compares the engine's frame (white text over grey GREY) with the
//     --render picture composed the same way: coverage a gives
//     GREY + (255 - GREY) * a / 255 on each colour channel.
// With CONFIG (the configuration the atlas was made from) the render, the
// export and so the placement use the font's metrics and kerning.
//
// Where two glyphs both have ink on one pixel, --render keeps the larger
// coverage while an engine blends one glyph over the other, which gives
// more: there the engine may be brighter, never darker. Everywhere else
// the two agree to one step of 8-bit rounding, and no pixel is darker than
// the background (a page drawn opaque shows every glyph as a dark box).
// Exit status 0 when all of that holds and the text has ink inside other
// glyphs' rectangles, where dark boxes would show, and (without CONFIG)
// ink overlapping ink.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "exports/bmfont.hpp"
#include "exports/previews.hpp"
#include "glyphkiln/glyphkiln.hpp"

namespace {

struct Picture {
    std::uint32_t width = 0, height = 0;
    int channels = 0;
    std::vector<std::uint8_t> pixels;
};

// Any PNG as grey (1 channel) or RGBA (4), decoded by libpng.
Picture readPng(const std::string& path, int channels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        throw std::runtime_error("libpng can not read " + path + ": " + image.message);
    }
    image.format = channels == 1 ? PNG_FORMAT_GRAY : PNG_FORMAT_RGBA;
    Picture picture{image.width, image.height, channels, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        throw std::runtime_error("libpng can not decode " + path + ": " + image.message);
    }
    return picture;
}

const glyphkiln::GlyphSet& findSet(const glyphkiln::Atlas& atlas, const std::string& name) {
    const glyphkiln::GlyphSet* set = atlas.findSet(name);
    if (set == nullptr) throw std::runtime_error("the atlas has no glyph set named " + name);
    return *set;
}

// Per pixel of the --render picture of `text`, with the glyphs where
// glyphkiln::layoutText places them: how many glyphs have ink there, and
// how many glyph rectangles cover it.
struct Coverage {
    std::vector<int> inks, boxes;
};

Coverage coverage(const glyphkiln::Atlas& atlas, const glyphkiln::GlyphSet& set, const std::string& text,
                  const RenderedText& frame) {
    Coverage out{std::vector<int>(frame.image.pixels.size(), 0), std::vector<int>(frame.image.pixels.size(), 0)};
    for (const glyphkiln::PlacedGlyph& g : glyphkiln::layoutText(set, text).glyphs) {
        for (std::uint32_t r = 0; r < g.height; ++r) {
            for (std::uint32_t col = 0; col < g.width; ++col) {
                const std::size_t i = (std::size_t(g.y) + r) * frame.image.width + std::size_t(g.x) + col;
                ++out.boxes[i];
                out.inks[i] += atlas.image.at(g.atlasX + col, g.atlasY + r) != 0;
            }
        }
    }
    return out;
}

// The kerning an engine reads from the export: the pair's, or 0.
std::int32_t kerningBetween(const glyphkiln::GlyphSet& set, std::uint8_t first, std::uint8_t second) {
    for (const glyphkiln::KerningPair& pair : set.facts.kerning) {
        if (pair.first == first && pair.second == second) return pair.amount;
    }
    return 0;
}

int place(const glyphkiln::Atlas& atlas, const glyphkiln::GlyphSet& set, const std::string& text) {
    const RenderedText frame = renderText(set, atlas.image, text);
    const std::int64_t base = set.facts.known ? set.facts.metrics.ascender : glyphMetrics(set).base;
    std::int64_t advance = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        advance += set.find(c)->advance;
        if (i > 0) advance += kerningBetween(set, static_cast<std::uint8_t>(text[i - 1]), c);
    }
    std::cout << frame.image.width << " " << frame.image.height << " " << frame.originX << " "
              << frame.baseline - base << " " << advance << "\n";
    return 0;
}

int compare(const glyphkiln::Atlas& atlas, const glyphkiln::GlyphSet& set, const std::string& text,
            const std::string& renderPng, const std::string& enginePng, int grey) {
    const RenderedText frame = renderText(set, atlas.image, text);
    const Picture render = readPng(renderPng, 1);
    const Picture engine = readPng(enginePng, 4);
    if (render.width != engine.width || render.height != engine.height) {
        std::cout << "the engine's frame is " << engine.width << "x" << engine.height << ", the render "
                  << render.width << "x" << render.height << "\n";
        return 1;
    }
    if (render.pixels != frame.image.pixels) {
        std::cout << renderPng << " is not the --render picture of the text\n";
        return 1;
    }
    const Coverage cover = coverage(atlas, set, text, frame);

    std::size_t ink = 0, inkUnderOtherBox = 0, overlap = 0, overlapBrighter = 0, overlapDarker = 0;
    std::size_t equal = 0, offByOne = 0, offByMore = 0, belowBackground = 0, notGrey = 0;
    int largestOverlapGain = 0;
    for (std::size_t i = 0; i < render.pixels.size(); ++i) {
        const std::uint8_t* p = &engine.pixels[4 * i];
        const int expected = grey + ((255 - grey) * render.pixels[i] + 127) / 255;
        if (p[0] != p[1] || p[1] != p[2] || p[3] != 255) ++notGrey;
        if (std::min({p[0], p[1], p[2]}) < grey) ++belowBackground;
        ink += render.pixels[i] != 0;
        inkUnderOtherBox += cover.inks[i] >= 1 && cover.boxes[i] >= 2;
        const int difference = p[0] - expected;
        if (cover.inks[i] >= 2) {
            ++overlap;
            overlapBrighter += difference > 1;
            overlapDarker += difference < -1;
            largestOverlapGain = std::max(largestOverlapGain, difference);
        } else if (difference == 0) {
            ++equal;
        } else if (std::abs(difference) == 1) {
            ++offByOne;
        } else {
            ++offByMore;
        }
    }
    std::cout << engine.width << "x" << engine.height << " pixels, " << ink << " with ink, " << inkUnderOtherBox
              << " of them inside another glyph's rectangle; background " << grey << "\n"
              << "darker than the background: " << belowBackground << "; not grey or not opaque: " << notGrey
              << "\n"
              << "ink overlapping ink: " << overlap << " pixels, " << overlapBrighter
              << " brighter in the engine (by up to " << largestOverlapGain << "), " << overlapDarker
              << " darker\n"
              << "elsewhere: " << equal << " equal, " << offByOne << " off by one, " << offByMore
              << " off by more\n";
    const bool passed = belowBackground == 0 && notGrey == 0 && overlapDarker == 0 && offByMore == 0 &&
                        (overlap > 0 || set.facts.known) && inkUnderOtherBox > 0;
    std::cout << (passed ? "the engine's frame matches the render" : "the engine's frame does not match") << "\n";
    return passed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        // The atlas, with its sets' facts when the configuration is given last.
        const auto load = [&](std::size_t configArgument) {
            glyphkiln::Atlas atlas = glyphkiln::loadAtlas(args[1]);
            if (args.size() > configArgument) glyphkiln::addFontFactsFromConfiguration(atlas, args[configArgument]);
            return atlas;
        };
        if ((args.size() == 4 || args.size() == 5) && args[0] == "place") {
            const glyphkiln::Atlas atlas = load(4);
            return place(atlas, findSet(atlas, args[2]), args[3]);
        }
        if ((args.size() == 7 || args.size() == 8) && args[0] == "compare") {
            const glyphkiln::Atlas atlas = load(7);
            return compare(atlas, findSet(atlas, args[2]), args[3], args[4], args[5], std::stoi(args[6]));
        }
    } catch (const std::exception& e) {
        std::cerr << "engine_frame: " << e.what() << "\n";
        return 1;
    }
    std::cerr << "usage: engine_frame place DESCRIPTOR SET TEXT [CONFIG]\n"
                 "       engine_frame compare DESCRIPTOR SET TEXT RENDER_PNG ENGINE_PNG GREY [CONFIG]\n";
    return 1;
}
