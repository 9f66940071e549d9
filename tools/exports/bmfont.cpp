/*
 * Writes an atlas in BMFont text form: one PNG page shared by every glyph set, plus one .fnt file
 * per set that names that page. addBmfont encodes the page with white colour channels and the
 * glyph coverage as alpha. It then recovers the padding from the layout, picks unique file names
 * and writes each set's text through bmfontText. Metrics come from the set's font facts when they
 * are known and otherwise from the glyph rectangles; kerning pairs are written only in the first
 * case.
 */
#include "exports/bmfont.hpp"

#include <algorithm>
#include <filesystem>
#include <set>

#include "exports/atlas_padding.hpp"
#include "files/png_file.hpp"

namespace {

// The pixel size glyphkiln appends to every set name; 0 when absent.
unsigned trailingSize(const std::string& name) {
    // Walks back over the trailing digits. No digits, or more than five, gives 0, so stoul always
    // fits in unsigned. For example, "arial15" yields 15.
    std::size_t start = name.size();
    while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
    if (start == name.size() || name.size() - start > 5) return 0;
    return static_cast<unsigned>(std::stoul(name.substr(start)));
}

// The format has no escapes inside quotes.
std::string quotable(std::string text) {
    // Double quotes become single quotes so that a name cannot close the quoted value early.
    std::replace(text.begin(), text.end(), '"', '\'');
    return text;
}

std::string stem(const std::string& path) {
    return std::filesystem::path(path).stem().string();
}

}  // namespace

// Only glyphs with pixels count. Ascent is the highest top and descent the lowest reach below the
// baseline; base is the ascent and line height is their sum. For example, tops 10 and 7 with
// heights 12 and 7 give base 10 and line height 12. A set without pixels gives 0 for both.
BmfontMetrics glyphMetrics(const glyphkiln::GlyphSet& set) {
    std::int64_t ascent = 0, descent = 0;
    for (const glyphkiln::Glyph& g : set.glyphs) {
        if (!g.hasPixels()) continue;
        ascent = std::max<std::int64_t>(ascent, g.top);
        descent = std::max<std::int64_t>(descent, std::int64_t{g.height} - g.top);
    }
    return {ascent, ascent + descent};
}

// rgba must hold width times 4 bytes; each pixel is white, with its coverage as alpha.
void bmfontPageRow(const glyphkiln::Image& image, std::uint32_t y, std::uint8_t* rgba) {
    const std::uint8_t* coverage = image.pixels.data() + std::size_t{y} * image.width;
    for (std::uint32_t x = 0; x < image.width; ++x, rgba += 4) {
        rgba[0] = rgba[1] = rgba[2] = 255;
        rgba[3] = coverage[x];
    }
}

std::string bmfontText(const glyphkiln::GlyphSet& set, const glyphkiln::Image& image,
                       const std::string& pageFile, std::uint32_t padding) {
    const glyphkiln::FontFacts& facts = set.facts;
    const BmfontMetrics metrics =
        facts.known ? BmfontMetrics{facts.metrics.ascender, facts.metrics.lineHeight} : glyphMetrics(set);
    const unsigned size = trailingSize(set.name);
    std::string out;
    // When the set name ends in no number, the size falls back to the line height.
    out += "info face=\"" + quotable(set.name) + "\" size=" +
           std::to_string(size != 0 ? size : static_cast<unsigned>(metrics.lineHeight)) +
           " bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 "
           "spacing=" + std::to_string(padding) + "," + std::to_string(padding) + "\n";
    out += "common lineHeight=" + std::to_string(metrics.lineHeight) + " base=" +
           std::to_string(metrics.base) + " scaleW=" + std::to_string(image.width) + " scaleH=" +
           std::to_string(image.height) + " pages=1 packed=0"
           // Channel contents: 0 glyph, 4 one. The glyph is in the alpha alone.
           " alphaChnl=0 redChnl=4 greenChnl=4 blueChnl=4\n";
    out += "page id=0 file=\"" + quotable(pageFile) + "\"\n";
    out += "chars count=" + std::to_string(set.glyphs.size()) + "\n";
    for (const glyphkiln::Glyph& g : set.glyphs) {
        // yoffset is measured down from the line top. For example, base 10 and top 7 give an
        // offset of 3.
        out += "char id=" + std::to_string(g.character) + " x=" + std::to_string(g.x) + " y=" +
               std::to_string(g.y) + " width=" + std::to_string(g.width) + " height=" +
               std::to_string(g.height) + " xoffset=" + std::to_string(g.left) + " yoffset=" +
               std::to_string(metrics.base - g.top) + " xadvance=" + std::to_string(g.advance) +
               " page=0 chnl=15\n";
    }
    if (facts.known) {
        out += "kernings count=" + std::to_string(facts.kerning.size()) + "\n";
        for (const glyphkiln::KerningPair& pair : facts.kerning) {
            out += "kerning first=" + std::to_string(pair.first) + " second=" + std::to_string(pair.second) +
                   " amount=" + std::to_string(pair.amount) + "\n";
        }
    }
    return out;
}

// Letters, digits, '-', '_' and '.' are kept, and every other byte becomes '_'. An empty name
// becomes "set". Repeated names get -2, -3 and so on, so two sets named "a b" give "a_b.fnt" and
// "a_b-2.fnt". The result matches sets index for index.
std::vector<std::string> bmfontFileNames(const std::vector<glyphkiln::GlyphSet>& sets) {
    std::vector<std::string> names;
    std::set<std::string> taken;
    for (const glyphkiln::GlyphSet& set : sets) {
        std::string base = set.name.empty() ? "set" : set.name;
        for (char& c : base) {
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                               c == '-' || c == '_' || c == '.';
            if (!plain) c = '_';
        }
        if (base.front() == '.') base.front() = '_';  // no hidden files, no ".."
        std::string name = base + ".fnt";
        for (unsigned n = 2; !taken.insert(name).second; ++n) name = base + "-" + std::to_string(n) + ".fnt";
        names.push_back(name);
    }
    return names;
}

void addBmfont(const glyphkiln::Atlas& atlas, const std::string& directory, RunOutputs& outputs) {
    namespace fs = std::filesystem;
    outputs.addFolder(directory);
    const std::string page = stem(atlas.imageFile) + ".png";
    const std::string pagePath = (fs::path(directory) / page).string();
    // The callback overwrites and returns this same buffer for every row it is asked for.
    std::vector<std::uint8_t> row(std::size_t{atlas.image.width} * 4);
    outputs.add(pagePath, encodePng(pagePath, atlas.image.width, atlas.image.height, 4, [&](std::uint32_t y) {
                    bmfontPageRow(atlas.image, y, row.data());
                    return row.data();
                }));
    // The padding the atlas was packed with becomes the spacing field of every .fnt file.
    const std::uint32_t padding = atlasPadding(atlas);

    const std::vector<std::string> names = bmfontFileNames(atlas.sets);
    for (std::size_t s = 0; s < atlas.sets.size(); ++s) {
        // names[s] belongs to sets[s] because bmfontFileNames keeps the order of the sets.
        outputs.add((fs::path(directory) / names[s]).string(),
                    bmfontText(atlas.sets[s], atlas.image, page, padding));
    }
}
