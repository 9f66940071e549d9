// HarfBuzz shaping each pair of characters alone: the reference the
// kerning the library finds faster (fonts/pair_kerning.hpp) must agree with.
#pragma once

#include <hb-ot.h>
#include <hb.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace fonts_test {

// HarfBuzz on one font file, shaping each pair alone.
class PairShaper {
public:
    // Each handle is built from the one before it: blob, then face 0 of the file, then font. The
    // font's scale is set on each call to pixels().
    explicit PairShaper(const std::string& path)
        : blob(hb_blob_create_from_file(path.c_str())), face(hb_face_create(blob, 0)), font(hb_font_create(face)),
          buffer(hb_buffer_create()) {}
    // The handles are released in the reverse order of their creation.
    ~PairShaper() {
        hb_buffer_destroy(buffer);
        hb_font_destroy(font);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }
    // Copying is deleted because a copy would destroy the same four handles a second time.
    PairShaper(const PairShaper&) = delete;
    PairShaper& operator=(const PairShaper&) = delete;

    bool hasKernTable() const {
        hb_blob_t* kern = hb_face_reference_table(face, HB_TAG('k', 'e', 'r', 'n'));
        // A face without the table yields an empty blob, so its length of 0 means absent.
        const bool has = hb_blob_get_length(kern) > 0;
        hb_blob_destroy(kern);
        return has;
    }
    bool hasGposKern() const {
        unsigned index = 0;
        // Only script index 0 and its default language are searched; the feature index it finds is
        // discarded.
        return hb_ot_layout_language_find_feature(face, HB_OT_TAG_GPOS, 0, HB_OT_LAYOUT_DEFAULT_LANGUAGE_INDEX,
                                                  HB_TAG('k', 'e', 'r', 'n'), &index) != 0;
    }

    // Where the second character is drawn relative to the first, kern on
    // less kern off, in 26.6, rounded half up to whole pixels.
    int pixels(std::uint8_t first, std::uint8_t second, unsigned size) {
        // Scaling to size * 64 units per em makes HarfBuzz positions come out in 1/64 pixel. Size
        // 16 gives a scale of 1024.
        hb_font_set_scale(font, static_cast<int>(size * 64), static_cast<int>(size * 64));
        const double shift = double(place(first, second, true) - place(first, second, false));
        // For example, a shift of -96 gives floor(-64 / 64) = -1, and a shift of -32 gives 0.
        return static_cast<int>(std::floor((shift + 32.0) / 64.0));
    }

private:
    // Returns the pen distance, in 26.6, from the first glyph's drawn position to the second's.
    long place(std::uint8_t first, std::uint8_t second, bool kern) {
        const std::uint8_t text[2] = {first, second};
        hb_buffer_clear_contents(buffer);
        // Latin-1 maps each byte to the code point of the same value, so bytes 128 to 255 are
        // shaped as well.
        hb_buffer_add_latin1(buffer, text, 2, 0, 2);
        hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer, HB_SCRIPT_LATIN);
        std::vector<hb_feature_t> features;
        // Ligatures and contextual substitutions are turned off, so the kern-on and kern-off
        // shapings differ only in kern.
        for (const char* f : {"liga=0", "clig=0", "dlig=0", "calt=0", "rlig=0", "rclt=0"}) {
            hb_feature_t feature;
            hb_feature_from_string(f, -1, &feature);
            features.push_back(feature);
        }
        hb_feature_t kernFeature;
        hb_feature_from_string(kern ? "kern=1" : "kern=0", -1, &kernFeature);
        features.push_back(kernFeature);
        hb_shape(font, buffer, features.data(), static_cast<unsigned>(features.size()));
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
        long firstAdvance = 0, secondOffset = 0, secondAdvance = 0;
        bool secondSeen = false;
        for (unsigned j = 0; j < count; ++j) {
            // Glyphs in cluster 0 come from the first character; every other glyph is counted as
            // part of the second.
            if (info[j].cluster == 0) {
                firstAdvance += pos[j].x_advance;
            } else {
                // Only the x_offset of the second character's first glyph is kept.
                if (!secondSeen) secondOffset = pos[j].x_offset;
                secondSeen = true;
                secondAdvance += pos[j].x_advance;
            }
        }
        const long firstOffset = count > 0 && info[0].cluster == 0 ? pos[0].x_offset : 0;
        // When no glyph belongs to the second character, secondAdvance is still 0. The result is
        // then just the first advance less the first glyph's offset.
        return firstAdvance - firstOffset + (secondSeen ? secondOffset : secondAdvance);
    }

    hb_blob_t* blob;
    hb_face_t* face;
    hb_font_t* font;
    hb_buffer_t* buffer;
};

}  // namespace fonts_test
