// stbbench: glyphkiln's library against stb_truetype's packing API on the
// same fonts, sizes and characters.
//
//   stbbench RUNS PADDING CONFIG...
//
// Per configuration (a benchmark workload):
// - glyphkiln: buildAtlas of the configuration's requests (parsed
//   beforehand), which reads every font file and renders with FreeType;
// - stb: every font file read whole, then stbtt_PackBegin on a zeroed
//   bitmap, one stbtt_PackFontRanges per font file with one range per size
//   (STBTT_POINT_SIZE, so that a pixel size is the em as FreeType sets it),
//   oversampling 1, the same padding, stbtt_PackEnd. stb packs into a
//   bitmap of a size given in advance: it gets glyphkiln's atlas width and
//   the least height its packing needs at that width (found beforehand).
// Both are timed alternately after one warm-up each: median wall and CPU
// time of RUNS builds; for glyphkiln also the facts alone (line metrics,
// missing characters and kerning of every set, which buildAtlas adds last
// and stb's packing has no part of). Peak memory: the resident high-water
// mark of a fresh process (this program run again) that builds once, and
// of one that only parses the configuration. Area: the atlas, and the
// glyph bitmaps in it.
//
// Kerning, per set, against HarfBuzz's shaping of each pair with kerning on
// and off (PairKerning, glyphkiln's own kerning code, in whole pixels): the
// pairs each finds with the same amount, another amount, missed and extra.
// glyphkiln: the set's kerning pairs (GlyphSet::facts). stb:
// stbtt_GetCodepointKernAdvance of every ordered pair of the set's
// characters, in font units, scaled to 26.6 at the pixel size as HarfBuzz
// scales them and rounded as PairKerning rounds, (v + 32) >> 6.
#include <glyphkiln/glyphkiln.hpp>
#include <stb_truetype.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "fonts/pair_kerning.hpp"
#include "library/font_facts.hpp"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("can not open " + path);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A request's characters as glyphkiln takes them: distinct, ascending;
// none given: the printable ASCII characters.
std::vector<int> charactersOf(const glyphkiln::FontRequest& request) {
    std::vector<int> characters;
    if (request.characters.empty()) {
        for (int c = 32; c < 127; ++c) characters.push_back(c);
        return characters;
    }
    for (char c : request.characters) characters.push_back(static_cast<unsigned char>(c));
    std::sort(characters.begin(), characters.end());
    characters.erase(std::unique(characters.begin(), characters.end()), characters.end());
    return characters;
}

// ---- stb_truetype's packing ------------------------------------------------

struct StbResult {
    int width = 0, height = 0;      // the bitmap packed into
    int usedHeight = 0;             // the rows its glyphs and padding reach
    std::uint64_t glyphPixels = 0;  // width x height of every glyph's bitmap
    bool packed = false;            // every glyph found room
};

// One font file's requests as one stbtt_PackFontRanges call.
struct StbFont {
    std::string path;
    std::vector<std::size_t> requests;  // indices into the configuration's requests
};

std::vector<StbFont> groupByFont(const std::vector<glyphkiln::FontRequest>& requests) {
    std::vector<StbFont> fonts;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        auto found = std::find_if(fonts.begin(), fonts.end(),
                                  [&](const StbFont& f) { return f.path == requests[i].fontPath; });
        if (found == fonts.end()) found = fonts.insert(fonts.end(), StbFont{requests[i].fontPath, {}});
        found->requests.push_back(i);
    }
    return fonts;
}

// stb's packing context from stbtt_PackBegin to stbtt_PackEnd.
struct PackContext {
    stbtt_pack_context context;
    PackContext(std::vector<unsigned char>& pixels, int width, int height, int padding) {
        if (!stbtt_PackBegin(&context, pixels.data(), width, height, 0, padding, nullptr)) {
            throw std::runtime_error("stbtt_PackBegin failed");
        }
    }
    ~PackContext() { stbtt_PackEnd(&context); }
    PackContext(const PackContext&) = delete;
    PackContext& operator=(const PackContext&) = delete;
};

// The whole stb build: fonts read, bitmap made, everything packed and rendered.
StbResult stbBuild(const std::vector<glyphkiln::FontRequest>& requests, int padding, int width, int height) {
    StbResult result{width, height, 0, 0, true};
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height);
    PackContext pack(pixels, width, height, padding);
    stbtt_pack_context& context = pack.context;
    stbtt_PackSetOversampling(&context, 1, 1);
    for (const StbFont& font : groupByFont(requests)) {
        const Bytes bytes = readFile(font.path);
        std::vector<std::vector<int>> codepoints;
        std::vector<std::vector<stbtt_packedchar>> chars;
        for (std::size_t index : font.requests) {
            codepoints.push_back(charactersOf(requests[index]));
            chars.emplace_back(codepoints.back().size());
        }
        std::vector<stbtt_pack_range> ranges(font.requests.size());
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            ranges[i].font_size = STBTT_POINT_SIZE(static_cast<float>(requests[font.requests[i]].pixelSize));
            ranges[i].array_of_unicode_codepoints = codepoints[i].data();
            ranges[i].num_chars = static_cast<int>(codepoints[i].size());
            ranges[i].chardata_for_range = chars[i].data();
        }
        result.packed &= stbtt_PackFontRanges(&context, bytes.data(), 0, ranges.data(),
                                              static_cast<int>(ranges.size())) != 0;
        for (const auto& range : chars) {
            for (const stbtt_packedchar& c : range) {
                result.glyphPixels += static_cast<std::uint64_t>(c.x1 - c.x0) * static_cast<std::uint64_t>(c.y1 - c.y0);
                if (c.y1 > c.y0) result.usedHeight = std::max(result.usedHeight, c.y1 + padding);
            }
        }
    }
    return result;
}

// The least height stb's packing needs at `width`: packed once into a
// bitmap tall enough (doubled until it is), its lowest glyph plus padding.
// Its skyline packing puts each glyph at the lowest place that fits, so a
// bitmap just that tall gets the same places.
int stbHeightFor(const std::vector<glyphkiln::FontRequest>& requests, int padding, int width, int start) {
    for (int height = std::max(start, 64);; height *= 2) {
        if (height > 32767) throw std::runtime_error("stb can not pack this at width " + std::to_string(width));
        const StbResult tall = stbBuild(requests, padding, width, height);
        if (!tall.packed) continue;
        if (!stbBuild(requests, padding, width, tall.usedHeight).packed) {
            throw std::runtime_error("stb's packing needs more than its lowest glyph's rows");
        }
        return tall.usedHeight;
    }
}

// ---- measuring -------------------------------------------------------------

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Wall and CPU seconds of each call of `measure`.
struct Timing {
    std::vector<double> wall, cpu;
    template <typename Work>
    void measure(Work&& work) {
        const double w = wallSeconds(), c = cpuSeconds();
        work();
        cpu.push_back(cpuSeconds() - c);
        wall.push_back(wallSeconds() - w);
    }
};

// The resident high-water mark of this process in KiB (VmHWM: of this
// process image alone; a child's ru_maxrss would also count the memory of
// the parent it was forked from).
long residentPeak() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    throw std::runtime_error("no VmHWM in /proc/self/status");
}

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The peak resident memory in KiB of this program run afresh as
// `stbbench --peak MODE PADDING CONFIG WIDTH HEIGHT`, which does one
// build and prints its VmHWM.
long peakOf(const std::string& mode, const std::string& padding, const std::string& config, int width, int height) {
    char self[4096] = "";
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) throw std::runtime_error("can not find this program's file");
    const std::string command = quoted(std::string(self, static_cast<std::size_t>(length))) + " --peak " + mode + " " +
                                padding + " " + quoted(config) + " " + std::to_string(width) + " " +
                                std::to_string(height);
    std::fflush(nullptr);
    FILE* child = ::popen(command.c_str(), "r");
    if (child == nullptr) throw std::runtime_error("can not run " + command);
    long peak = -1;
    const int read = std::fscanf(child, "%ld", &peak);
    if (::pclose(child) != 0 || read != 1) throw std::runtime_error(command + " failed");
    return peak;
}

int peakChild(const std::string& mode, std::uint32_t padding, const std::string& config, int width, int height) {
    const std::vector<glyphkiln::FontRequest> requests = glyphkiln::loadConfiguration(config);
    if (mode == "glyphkiln") {
        glyphkiln::buildAtlas(requests, padding);
    } else if (mode == "stb") {
        if (!stbBuild(requests, static_cast<int>(padding), width, height).packed) return 1;
    } else if (mode != "idle") {
        return 2;
    }
    std::printf("%ld\n", residentPeak());
    return 0;
}

// ---- kerning ---------------------------------------------------------------

// first << 8 | second -> amount in whole pixels; nonzero pairs only.
using PairMap = std::map<int, std::int32_t>;

struct KerningCount {
    std::size_t same = 0, otherAmount = 0, missed = 0, extra = 0;
    void add(const PairMap& reference, const PairMap& found) {
        for (const auto& [pair, amount] : reference) {
            const auto f = found.find(pair);
            if (f == found.end()) ++missed;
            else if (f->second == amount) ++same;
            else ++otherAmount;
        }
        for (const auto& entry : found) extra += reference.count(entry.first) == 0;
    }
};

PairMap stbPairs(const Bytes& font, const std::vector<int>& characters, std::uint32_t pixelSize) {
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, font.data(), stbtt_GetFontOffsetForIndex(font.data(), 0))) {
        throw std::runtime_error("stbtt_InitFont failed");
    }
    // Font units to 26.6 as HarfBuzz scales them at PairKerning's scale
    // (pixel size x 64), so that the amounts differ only where the fonts'
    // tables are read differently.
    const unsigned char* head = info.data + info.head;
    const std::int64_t unitsPerEm = head[18] << 8 | head[19];
    const std::int64_t multiplier = (std::int64_t{pixelSize} * 64 << 16) / unitsPerEm;
    PairMap pairs;
    for (int first : characters) {
        for (int second : characters) {
            const std::int64_t units = stbtt_GetCodepointKernAdvance(&info, first, second);
            if (units == 0) continue;
            const std::int32_t amount = roundedPixels((units * multiplier + 32768) >> 16);
            if (amount != 0) pairs[first << 8 | second] = amount;
        }
    }
    return pairs;
}

// The kerning of one font file's sets.
struct FontKerning {
    std::string font;
    std::size_t sets = 0, referencePairs = 0;
    KerningCount kiln, stb;
};

struct Row {
    std::string workload;
    double kilnWall = 0, kilnCpu = 0, factsWall = 0, stbWall = 0, stbCpu = 0;
    long kilnPeak = 0, stbPeak = 0, idlePeak = 0;
    std::uint32_t kilnWidth = 0, kilnHeight = 0;
    int stbWidth = 0, stbHeight = 0;
    std::uint64_t kilnGlyphPixels = 0, stbGlyphPixels = 0;
    std::vector<FontKerning> kerning;  // per font file, in path order
};

Row measure(const std::string& config, int runs, std::uint32_t padding) {
    Row row;
    row.workload = config.substr(config.rfind('/') + 1);
    row.workload = row.workload.substr(0, row.workload.rfind(".txt"));
    const std::vector<glyphkiln::FontRequest> requests = glyphkiln::loadConfiguration(config);
    const glyphkiln::Atlas atlas = glyphkiln::buildAtlas(requests, padding);
    row.kilnWidth = atlas.image.width, row.kilnHeight = atlas.image.height;
    for (const glyphkiln::GlyphSet& set : atlas.sets) {
        for (const glyphkiln::Glyph& g : set.glyphs) row.kilnGlyphPixels += std::uint64_t{g.width} * g.height;
    }
    row.stbWidth = static_cast<int>(atlas.image.width);
    row.stbHeight = stbHeightFor(requests, static_cast<int>(padding), row.stbWidth, static_cast<int>(atlas.image.height));
    row.stbGlyphPixels = stbBuild(requests, static_cast<int>(padding), row.stbWidth, row.stbHeight).glyphPixels;

    // Alternately, so that a slow spell of the machine hits both alike; the
    // first of each warms up and is left out.
    // The facts alone (each font read again, its metrics, missing
    // characters and kerning, as buildAtlas adds them last) on a copy of
    // the atlas without them: what of glyphkiln's time is not the atlas.
    glyphkiln::Atlas withoutFacts = atlas;
    for (glyphkiln::GlyphSet& set : withoutFacts.sets) set.facts = glyphkiln::FontFacts{};
    Timing kiln, facts, stb;
    for (int run = 0; run <= runs; ++run) {
        kiln.measure([&] { glyphkiln::buildAtlas(requests, padding); });
        glyphkiln::Atlas copy = withoutFacts;
        // FreeType out of memory where no exception can pass: the benchmark ends.
        facts.measure([&] { addFactsOfRequests(copy, requests, [] { std::abort(); }); });
        stb.measure([&] { stbBuild(requests, static_cast<int>(padding), row.stbWidth, row.stbHeight); });
    }
    const auto medianMs = [](std::vector<double> v) { return median({v.begin() + 1, v.end()}) * 1e3; };
    row.kilnWall = medianMs(kiln.wall), row.kilnCpu = medianMs(kiln.cpu), row.factsWall = medianMs(facts.wall);
    row.stbWall = medianMs(stb.wall), row.stbCpu = medianMs(stb.cpu);
    const std::string pad = std::to_string(padding);
    row.kilnPeak = peakOf("glyphkiln", pad, config, 0, 0);
    row.stbPeak = peakOf("stb", pad, config, row.stbWidth, row.stbHeight);
    row.idlePeak = peakOf("idle", pad, config, 0, 0);

    // The sets come in font path order, then size; the requests in
    // configuration order.
    std::vector<std::size_t> order(requests.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (requests[a].fontPath != requests[b].fontPath) return requests[a].fontPath < requests[b].fontPath;
        return requests[a].pixelSize < requests[b].pixelSize;
    });
    if (atlas.sets.size() != order.size()) throw std::runtime_error("the atlas has not one set per request");
    std::map<std::string, Bytes> fonts;
    std::map<std::string, std::unique_ptr<PairKerning>> shapers;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const glyphkiln::FontRequest& request = requests[order[k]];
        const glyphkiln::GlyphSet& set = atlas.sets[k];
        const std::vector<int> characters = charactersOf(request);
        if (set.glyphs.size() != characters.size()) throw std::runtime_error("set " + set.name + " is not its request");
        if (fonts.count(request.fontPath) == 0) {
            fonts[request.fontPath] = readFile(request.fontPath);
            const Bytes& bytes = fonts[request.fontPath];
            shapers[request.fontPath] = std::make_unique<PairKerning>(bytes.data(), bytes.size());
        }
        const std::vector<std::uint8_t> bytes(characters.begin(), characters.end());
        PairMap reference, kiln;
        for (const glyphkiln::KerningPair& p : shapers[request.fontPath]->pairs(bytes, request.pixelSize)) {
            reference[p.first << 8 | p.second] = p.amount;
        }
        for (const glyphkiln::KerningPair& p : set.facts.kerning) {
            if (p.amount != 0) kiln[p.first << 8 | p.second] = p.amount;
        }
        if (row.kerning.empty() || row.kerning.back().font != request.fontPath) {
            row.kerning.push_back(FontKerning{request.fontPath, 0, 0, {}, {}});
        }
        FontKerning& font = row.kerning.back();
        ++font.sets;
        font.referencePairs += reference.size();
        font.kiln.add(reference, kiln);
        font.stb.add(reference, stbPairs(fonts[request.fontPath], characters, request.pixelSize));
    }
    return row;
}

std::string mib(long kib) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(kib) / 1024.0);
    return text;
}

void printTables(const std::vector<Row>& rows) {
    std::printf("| workload | library | build ms | of which facts | CPU ms | peak MiB | atlas | atlas pixels | glyph pixels | filled |\n");
    std::printf("|---|---|---:|---:|---:|---:|---|---:|---:|---:|\n");
    for (const Row& r : rows) {
        const double kilnArea = double(r.kilnWidth) * r.kilnHeight, stbArea = double(r.stbWidth) * r.stbHeight;
        std::printf("| %s | glyphkiln | %.1f | %.1f | %.1f | %s | %ux%u | %.0f | %llu | %.1f%% |\n", r.workload.c_str(),
                    r.kilnWall, r.factsWall, r.kilnCpu, mib(r.kilnPeak).c_str(), r.kilnWidth, r.kilnHeight, kilnArea,
                    static_cast<unsigned long long>(r.kilnGlyphPixels), 100.0 * r.kilnGlyphPixels / kilnArea);
        std::printf("| | stb_truetype | %.1f | - | %.1f | %s | %dx%d | %.0f | %llu | %.1f%% |\n", r.stbWall, r.stbCpu,
                    mib(r.stbPeak).c_str(), r.stbWidth, r.stbHeight, stbArea,
                    static_cast<unsigned long long>(r.stbGlyphPixels), 100.0 * r.stbGlyphPixels / stbArea);
    }
    std::printf("\npeak of a process that only parses the configuration: %s MiB\n\n",
                rows.empty() ? "-" : mib(rows.front().idlePeak).c_str());
    std::printf("| workload | font | sets | HarfBuzz pairs | library | same | other amount | missed | extra |\n");
    std::printf("|---|---|---:|---:|---|---:|---:|---:|---:|\n");
    for (const Row& r : rows) {
        for (const FontKerning& f : r.kerning) {
            const std::string font = f.font.substr(f.font.rfind('/') + 1);
            const bool first = &f == &r.kerning.front();
            std::printf("| %s | %s | %zu | %zu | glyphkiln | %zu | %zu | %zu | %zu |\n", first ? r.workload.c_str() : "",
                        font.c_str(), f.sets, f.referencePairs, f.kiln.same, f.kiln.otherAmount, f.kiln.missed,
                        f.kiln.extra);
            std::printf("| | | | | stb_truetype | %zu | %zu | %zu | %zu |\n", f.stb.same, f.stb.otherAmount,
                        f.stb.missed, f.stb.extra);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        // The program runs itself again for each peak memory measurement.
        if (args.size() == 6 && args[0] == "--peak") {
            return peakChild(args[1], static_cast<std::uint32_t>(std::stoul(args[2])), args[3], std::stoi(args[4]),
                             std::stoi(args[5]));
        }
        if (args.size() >= 3) {
            const int runs = std::max(1, std::stoi(args[0]));
            const auto padding = static_cast<std::uint32_t>(std::stoul(args[1]));
            std::vector<Row> rows;
            for (std::size_t i = 2; i < args.size(); ++i) rows.push_back(measure(args[i], runs, padding));
            printTables(rows);
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "stbbench: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: stbbench RUNS PADDING CONFIG...\n");
    return 2;
}
