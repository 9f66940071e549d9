#include "fonts/pair_kerning.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <new>
#include <stdexcept>

#include <hb.h>

using glyphkiln::KerningPair;

std::int32_t roundedPixels(std::int64_t value26_6) {
    const std::int64_t shifted = value26_6 + 32;
    // Floor division, so that negative values round half up too.
    return static_cast<std::int32_t>(shifted >= 0 ? shifted / 64 : -((-shifted + 63) / 64));
}

namespace {

struct HbHandles {
    hb_blob_t* blob = nullptr;
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;
    hb_buffer_t* buffer = nullptr;
    HbHandles() = default;
    HbHandles(const HbHandles&) = delete;
    HbHandles& operator=(const HbHandles&) = delete;
    ~HbHandles() {
        hb_buffer_destroy(buffer);
        hb_font_destroy(font);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }
};

// Which pairs of one character set kern at all, found once in font units.
struct Candidates {
    std::vector<std::pair<std::uint8_t, std::uint8_t>> pairs;  // nonzero in font units
    std::vector<std::uint8_t> loners;  // characters whose pairs are shaped alone
    bool sequenceWorks = true;         // false: every pair is shaped alone
};

// Ligatures and contextual alternates off: the atlas holds one glyph per
// character, and a ligature would leave no boundary between the two.
std::array<hb_feature_t, 7> features(bool kern) {
    const auto off = [](char a, char b, char c, char d) {
        return hb_feature_t{HB_TAG(a, b, c, d), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
    };
    std::array<hb_feature_t, 7> list = {off('k', 'e', 'r', 'n'), off('l', 'i', 'g', 'a'), off('c', 'l', 'i', 'g'),
                                        off('d', 'l', 'i', 'g'), off('c', 'a', 'l', 't'), off('r', 'l', 'i', 'g'),
                                        off('r', 'c', 'l', 't')};
    list[0].value = kern ? 1 : 0;
    return list;
}

void shape(hb_font_t* font, hb_buffer_t* buffer, const std::uint8_t* text, std::size_t length, bool kern) {
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_latin1(buffer, text, static_cast<int>(length), 0, static_cast<int>(length));
    // Fixed properties: a pair of digits or punctuation alone would
    // otherwise be shaped as another script than the same pair among letters.
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, HB_SCRIPT_LATIN);
    const auto list = features(kern);
    // HarfBuzz reports a buffer it could not grow (the buffer says so) and a
    // shape plan it could not make (hb_shape_full returns false); a plan
    // made with parts missing it does not report (the second computation
    // shows that).
    const bool shaped = hb_shape_full(font, buffer, list.data(), static_cast<unsigned>(list.size()), nullptr);
    if (!shaped || !hb_buffer_allocation_successful(buffer)) throw std::bad_alloc();
}

// For a text shaped one glyph per character, the shift of each boundary:
// where glyph j + 1 is drawn relative to where glyph j is drawn. False when
// the glyphs do not map one to one onto the characters.
bool boundaryShifts(hb_font_t* font, hb_buffer_t* buffer, const std::vector<std::uint8_t>& text, bool kern,
                    std::vector<std::int64_t>& shifts) {
    shape(font, buffer, text.data(), text.size(), kern);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    if (count != text.size()) return false;
    for (unsigned j = 0; j < count; ++j) {
        if (info[j].cluster != j) return false;
    }
    shifts.resize(count == 0 ? 0 : count - 1);
    for (unsigned j = 0; j + 1 < count; ++j) {
        shifts[j] = std::int64_t{pos[j].x_advance} + pos[j + 1].x_offset - pos[j].x_offset;
    }
    return true;
}

// Kern on less kern off at each boundary of `text`; false when either
// shaping is not one glyph per character.
bool boundaryKerning(hb_font_t* font, hb_buffer_t* buffer, const std::vector<std::uint8_t>& text,
                     std::vector<std::int64_t>& kerning) {
    std::vector<std::int64_t> off;
    if (!boundaryShifts(font, buffer, text, true, kerning) || !boundaryShifts(font, buffer, text, false, off)) {
        return false;
    }
    for (std::size_t j = 0; j < kerning.size(); ++j) kerning[j] -= off[j];
    return true;
}

// Every ordered pair of `count` items (each with itself too) adjacent
// exactly once: an Eulerian circuit of the complete directed graph with
// loops, count * count + 1 items long.
std::vector<std::size_t> everyPairOnce(std::size_t count) {
    std::vector<std::size_t> circuit;
    if (count == 0) return circuit;
    std::vector<std::size_t> nextTarget(count, 0);
    std::vector<std::size_t> stack{0};
    circuit.reserve(count * count + 1);
    while (!stack.empty()) {
        const std::size_t at = stack.back();
        if (nextTarget[at] < count) {
            stack.push_back(nextTarget[at]++);
        } else {
            circuit.push_back(at);
            stack.pop_back();
        }
    }
    std::reverse(circuit.begin(), circuit.end());
    return circuit;
}

// Whether the font finds a glyph for any character its cmap lists. HarfBuzz
// makes the functions that look glyphs up once per process and keeps empty
// ones when that allocation is refused: every font would then have no
// glyphs, and both computations would agree on that.
bool findsGlyphs(hb_face_t* face, hb_font_t* font) {
    hb_set_t* characters = hb_set_create();
    hb_face_collect_unicodes(face, characters);
    if (!hb_set_allocation_successful(characters)) {
        hb_set_destroy(characters);
        throw std::bad_alloc();
    }
    bool any = hb_set_is_empty(characters);
    hb_codepoint_t character = HB_SET_VALUE_INVALID;
    hb_codepoint_t glyph = 0;
    while (!any && hb_set_next(characters, &character)) any = hb_font_get_nominal_glyph(font, character, &glyph);
    hb_set_destroy(characters);
    return any;
}

}  // namespace

// One computation of the kerning, with HarfBuzz objects of its own.
class PairKerning::Shaper {
public:
    Shaper(const unsigned char* data, std::size_t size);
    std::vector<KerningPair> pairs(const std::vector<std::uint8_t>& characters, std::uint32_t pixelSize);
    std::int64_t shapedPairAmount(std::uint8_t first, std::uint8_t second, std::uint32_t pixelSize);

private:
    const Candidates& candidatesFor(const std::vector<std::uint8_t>& characters);

    HbHandles hb;
    std::map<std::vector<std::uint8_t>, std::unique_ptr<Candidates>> candidates;
};

PairKerning::Shaper::Shaper(const unsigned char* data, std::size_t size) {
    hb.blob = hb_blob_create(reinterpret_cast<const char*>(data), static_cast<unsigned>(size),
                             HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb.face = hb_face_create(hb.blob, 0);
    hb.font = hb_font_create(hb.face);
    hb.buffer = hb_buffer_create();
    // A refused allocation leaves HarfBuzz's empty object in place of the
    // one asked for; the Unicode functions are made once per process.
    if ((size > 0 && hb.blob == hb_blob_get_empty()) || hb.face == hb_face_get_empty() ||
        hb.font == hb_font_get_empty() || !hb_buffer_allocation_successful(hb.buffer) ||
        hb_buffer_get_unicode_funcs(hb.buffer) == hb_unicode_funcs_get_empty() || !findsGlyphs(hb.face, hb.font)) {
        throw std::bad_alloc();
    }
}

PairKerning::PairKerning(const unsigned char* data, std::size_t size) {
    // HarfBuzz takes a blob's length as unsigned int; no font is that large.
    if (size > 0xFFFFFFFFu) throw std::runtime_error("the font file is too large for HarfBuzz");
    shaper = std::make_unique<Shaper>(data, size);
    check = std::make_unique<Shaper>(data, size);
}

PairKerning::~PairKerning() = default;

// What a face makes when first used and keeps (tables, their accelerators,
// lookups' subtables, shape plans) HarfBuzz does not report when an
// allocation for it is refused: a result that two faces and fonts of their
// own do not agree on comes from such a refusal.
std::vector<KerningPair> PairKerning::pairs(const std::vector<std::uint8_t>& characters, std::uint32_t pixelSize) {
    std::vector<KerningPair> found = shaper->pairs(characters, pixelSize);
    if (check->pairs(characters, pixelSize) != found) throw std::bad_alloc();
    return found;
}

std::int64_t PairKerning::shapedPairAmount(std::uint8_t first, std::uint8_t second, std::uint32_t pixelSize) {
    const std::int64_t amount = shaper->shapedPairAmount(first, second, pixelSize);
    if (check->shapedPairAmount(first, second, pixelSize) != amount) throw std::bad_alloc();
    return amount;
}

std::int64_t PairKerning::Shaper::shapedPairAmount(std::uint8_t first, std::uint8_t second, std::uint32_t pixelSize) {
    const int scale = static_cast<int>(std::int64_t{pixelSize} * 64);
    hb_font_set_scale(hb.font, scale, scale);
    const std::uint8_t text[2] = {first, second};
    std::int64_t amount = 0;
    for (const bool kern : {true, false}) {
        shape(hb.font, hb.buffer, text, 2, kern);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(hb.buffer, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(hb.buffer, &count);
        // The first character's glyphs advance the pen to the second's
        // first glyph; without a glyph of its own, the whole advance counts.
        std::int64_t shift = 0;
        bool secondFound = false;
        for (unsigned j = 0; j < count; ++j) {
            if (info[j].cluster == 0) {
                shift += pos[j].x_advance;
            } else if (!secondFound) {
                secondFound = true;
                shift += pos[j].x_offset;
            }
        }
        if (!secondFound) {
            for (unsigned j = 0; j < count; ++j) {
                if (info[j].cluster != 0) shift += pos[j].x_advance;
            }
        }
        if (count > 0 && info[0].cluster == 0) shift -= pos[0].x_offset;
        amount += kern ? shift : -shift;
    }
    return amount;
}

const Candidates& PairKerning::Shaper::candidatesFor(const std::vector<std::uint8_t>& characters) {
    auto found = candidates.find(characters);
    if (found != candidates.end()) return *found->second;
    auto result = std::make_unique<Candidates>();

    // Characters that do not stand alone in a sequence: a default ignorable
    // (the soft hyphen) is skipped over by pair positioning, and one that is
    // not a single glyph (decomposed, as a letter the font lacks may be)
    // has no single boundary.
    const int upem = static_cast<int>(hb_face_get_upem(hb.face));
    hb_font_set_scale(hb.font, upem, upem);
    std::vector<std::uint8_t> plain;
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    for (const std::uint8_t c : characters) {
        unsigned count = 0;
        shape(hb.font, hb.buffer, &c, 1, true);
        hb_buffer_get_glyph_infos(hb.buffer, &count);
        const hb_unicode_general_category_t category = hb_unicode_general_category(unicode, c);
        const bool mark = category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
                          category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
                          category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
        if (count != 1 || mark || category == HB_UNICODE_GENERAL_CATEGORY_FORMAT) {
            result->loners.push_back(c);
        } else {
            plain.push_back(c);
        }
    }

    // Every pair of the plain characters once, in font units (the scale is
    // the em, so every value is the font's own): the pairs that kern at any
    // size. A pair whose values cancel in font units can not reach half a
    // pixel at any size, as each value scaled is off by half a unit at most.
    const std::vector<std::size_t> order = everyPairOnce(plain.size());
    std::vector<std::uint8_t> text;
    text.reserve(order.size());
    for (const std::size_t i : order) text.push_back(plain[i]);
    std::vector<std::int64_t> kerning;
    if (!boundaryKerning(hb.font, hb.buffer, text, kerning)) {
        result->sequenceWorks = false;
    } else {
        for (std::size_t j = 0; j < kerning.size(); ++j) {
            if (kerning[j] != 0) result->pairs.emplace_back(text[j], text[j + 1]);
        }
        std::sort(result->pairs.begin(), result->pairs.end());
    }
    return *candidates.emplace(characters, std::move(result)).first->second;
}

std::vector<KerningPair> PairKerning::Shaper::pairs(const std::vector<std::uint8_t>& characters,
                                                    std::uint32_t pixelSize) {
    const Candidates& found = candidatesFor(characters);
    std::vector<KerningPair> out;
    const auto add = [&](std::uint8_t first, std::uint8_t second, std::int64_t amount26_6) {
        const std::int32_t amount = roundedPixels(amount26_6);
        if (amount != 0) out.push_back({first, second, amount});
    };
    if (!found.sequenceWorks) {
        for (const std::uint8_t a : characters) {
            for (const std::uint8_t b : characters) add(a, b, shapedPairAmount(a, b, pixelSize));
        }
        return out;
    }

    // The kerning pairs at this size, read from one sequence that walks
    // along them: trail after trail, each pair once, the steps between
    // trails not counted.
    std::vector<std::vector<std::uint8_t>> targets(256);
    for (auto it = found.pairs.rbegin(); it != found.pairs.rend(); ++it) targets[it->first].push_back(it->second);
    std::vector<std::uint8_t> text;
    std::vector<bool> counted;
    for (const auto& pair : found.pairs) {
        std::uint8_t at = pair.first;
        if (targets[at].empty()) continue;
        if (text.empty() || text.back() != at) {
            if (!text.empty()) counted.push_back(false);
            text.push_back(at);
        }
        while (!targets[at].empty()) {
            const std::uint8_t next = targets[at].back();
            targets[at].pop_back();
            counted.push_back(true);
            text.push_back(next);
            at = next;
        }
    }
    const int scale = static_cast<int>(std::int64_t{pixelSize} * 64);
    hb_font_set_scale(hb.font, scale, scale);
    std::vector<std::int64_t> kerning;
    if (boundaryKerning(hb.font, hb.buffer, text, kerning)) {
        for (std::size_t j = 0; j < kerning.size(); ++j) {
            if (counted[j]) add(text[j], text[j + 1], kerning[j]);
        }
    } else {
        for (const auto& pair : found.pairs) add(pair.first, pair.second, shapedPairAmount(pair.first, pair.second, pixelSize));
    }

    // Pairs with a character that must be shaped alone.
    for (const std::uint8_t loner : found.loners) {
        for (const std::uint8_t other : characters) {
            add(loner, other, shapedPairAmount(loner, other, pixelSize));
            const bool otherIsLoner = std::binary_search(found.loners.begin(), found.loners.end(), other);
            if (!otherIsLoner) add(other, loner, shapedPairAmount(other, loner, pixelSize));
        }
    }
    std::sort(out.begin(), out.end(), [](const KerningPair& a, const KerningPair& b) {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    });
    return out;
}
