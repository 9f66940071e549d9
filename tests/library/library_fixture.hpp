// The library's calls next to the program's runs: fonts and configurations
// the tests share, glyphkiln run on a configuration file, and the library's
// calls on the same file, each giving the files written or the message.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "e2e/run_binary.hpp"
#include "glyphkiln/glyphkiln.hpp"
#include "support/scratch_dir.hpp"

namespace library_test {

using support_test::readBytes;
using support_test::ScratchDir;

const std::string kTiny = GLYPHKILN_TEST_DATA "/hostile/fixtures/tiny.ttf";
const std::string kKiln = GLYPHKILN_TEST_DATA "/reader/fixtures/kiln12.bdf";
const std::string kFixtureFonts = GLYPHKILN_TEST_DATA "/e2e_output/fixtures/";
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";

// The first of `candidates` that exists, as the benchmark workloads choose
// their fonts (bench/make-workloads), so that a machine with only the
// DejaVu fonts runs the same cases.
inline std::string firstFont(std::initializer_list<std::string> candidates) {
    for (const std::string& font : candidates) {
        if (std::filesystem::exists(font)) return font;
    }
    return *candidates.begin();
}

// The five fonts of the benchmark workloads.
inline std::vector<std::string> benchmarkFonts() {
    const std::string liberation = "/usr/share/fonts/truetype/liberation/";
    const std::string free = "/usr/share/fonts/truetype/freefont/";
    return {firstFont({liberation + "LiberationSans-Regular.ttf", kDejaVu + "DejaVuSans.ttf"}),
            firstFont({liberation + "LiberationSerif-Regular.ttf", kDejaVu + "DejaVuSerif.ttf"}),
            firstFont({free + "FreeSans.ttf", kDejaVu + "DejaVuSans-Bold.ttf"}),
            firstFont({free + "FreeSerif.ttf", kDejaVu + "DejaVuSerif-Bold.ttf"}),
            kDejaVu + "DejaVuSans.ttf"};
}

// "typical": 4 fonts x sizes 16, 24, 32, the default characters.
inline std::string typicalWorkload() {
    std::string lines;
    const std::vector<std::string> fonts = benchmarkFonts();
    for (std::size_t f = 0; f < 4; ++f) {
        for (const char* size : {"16", "24", "32"}) lines += fonts[f] + " " + size + "\n";
    }
    return lines;
}

// "large": 5 fonts x 51 sizes from 8 to 58, 255 sets.
inline std::string largeWorkload() {
    std::string lines;
    for (const std::string& font : benchmarkFonts()) {
        for (int size = 8; size <= 58; ++size) lines += font + " " + std::to_string(size) + "\n";
    }
    return lines;
}

// One line per size from `first` to `last` of one font.
inline std::string sizesOf(const std::string& font, int first, int last, const std::string& characters) {
    std::string lines;
    for (int size = first; size <= last; ++size) lines += font + " " + std::to_string(size) + " " + characters + "\n";
    return lines;
}

// Every byte but the line feed: the most distinct characters one line holds.
inline std::string everyByteButLineFeed() {
    std::string bytes;
    for (int b = 0; b < 256; ++b) {
        if (b != '\n') bytes += static_cast<char>(b);
    }
    return bytes;
}

inline std::string imageName(const std::string& baseName, glyphkiln::Format format) {
    return baseName + (format == glyphkiln::Format::Raw ? "Atlas.raw" : "Atlas.ovx");
}

inline std::string descriptorName(const std::string& baseName, glyphkiln::Format format) {
    return baseName + (format == glyphkiln::Format::Raw ? "Ascii.txt" : ".ovx");
}

// What a run or a call left: its files' bytes, or the message it failed with.
struct Outcome {
    std::string failure;  // empty after success
    std::string image, descriptor;
    glyphkiln::Atlas atlas;  // the library's atlas in memory
};

// glyphkiln run in `folder` on the configuration `config`, an absolute
// path whose base name is `config` without ".txt"; its failure is the
// message line of its report.
inline Outcome runProgram(const std::string& folder, const std::string& config, std::uint32_t padding,
                          glyphkiln::Format format) {
    std::vector<std::string> arguments{config, std::to_string(padding)};
    if (format == glyphkiln::Format::Raw) arguments.push_back("raw");
    const e2e::Result result = e2e::runGlyphkiln(folder, arguments);
    Outcome outcome;
    const std::string baseName = config.substr(0, config.rfind('.'));
    if (result.status == 0) {
        outcome.image = readBytes(imageName(baseName, format));
        outcome.descriptor = readBytes(descriptorName(baseName, format));
        return outcome;
    }
    // The message is the last line before the empty line that ends it, and
    // before the usage text that may follow.
    std::string head = result.out.substr(0, result.out.find("Usage: Glyphkiln"));
    if (head.size() >= 2 && head.compare(head.size() - 2, 2, "\n\n") == 0) head.resize(head.size() - 2);
    outcome.failure = head.substr(head.rfind('\n') + 1);
    if (outcome.failure.empty()) outcome.failure = "(no message: status " + std::to_string(result.status) + ")";
    return outcome;
}

// The library on the same file: loadConfiguration, buildAtlas, saveAtlas
// with the same base name. Fonts named by relative paths are given by their
// bytes, read from `folder`, under the same names.
inline Outcome runLibrary(const std::string& folder, const std::string& config, std::uint32_t padding,
                          glyphkiln::Format format) {
    Outcome outcome;
    const std::string baseName = config.substr(0, config.rfind('.'));
    try {
        std::vector<glyphkiln::FontRequest> requests = glyphkiln::loadConfiguration(config);
        for (glyphkiln::FontRequest& request : requests) {
            if (std::filesystem::path(request.fontPath).is_relative()) {
                const std::string bytes = readBytes(std::filesystem::path(folder) / request.fontPath);
                request.fontBytes = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
            }
        }
        outcome.atlas = glyphkiln::buildAtlas(requests, padding);
        glyphkiln::saveAtlas(outcome.atlas, baseName, format);
    } catch (const glyphkiln::Error& error) {
        outcome.failure = error.message();
        return outcome;
    }
    outcome.image = readBytes(imageName(baseName, format));
    outcome.descriptor = readBytes(descriptorName(baseName, format));
    return outcome;
}

// Removes the outputs of `baseName` in `format`, so that a second run
// writes them anew.
inline void removeOutputs(const std::string& baseName, glyphkiln::Format format) {
    std::filesystem::remove(imageName(baseName, format));
    std::filesystem::remove(descriptorName(baseName, format));
}

}  // namespace library_test
