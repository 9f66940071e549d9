// Prints how HarfBuzz shapes a short line through its FreeType integration
// (hb-ft), one line per size and kerning setting: every glyph's index,
// cluster, advance and offset in 26.6 units, then the kerning each adjacent
// pair receives (advance with the kern feature on minus with it off). The
// same source is built for Linux and for Windows, and the two outputs must
// be equal; it fails when the font's kerning changes no advance at all.
//   shape_dump FONT.ttf
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

const char text[] = "AVATAR To Wa";

struct Glyph {
    unsigned index, cluster;
    int advance, xOffset, yOffset;
};

std::vector<Glyph> shape(hb_font_t* font, bool kern) {
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_latin1(buffer, reinterpret_cast<const uint8_t*>(text),
                         static_cast<int>(std::strlen(text)), 0, -1);
    hb_buffer_guess_segment_properties(buffer);
    hb_feature_t feature;
    hb_feature_from_string("kern", -1, &feature);
    feature.value = kern ? 1 : 0;
    hb_shape(font, buffer, &feature, 1);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, nullptr);
    std::vector<Glyph> glyphs;
    for (unsigned i = 0; i < count; ++i)
        glyphs.push_back({info[i].codepoint, info[i].cluster, pos[i].x_advance, pos[i].x_offset,
                          pos[i].y_offset});
    hb_buffer_destroy(buffer);
    return glyphs;
}

void print(int pixels, const char* setting, const std::vector<Glyph>& glyphs) {
    std::printf("%dpx %s:", pixels, setting);
    for (const Glyph& g : glyphs)
        std::printf(" %u@%u+%d(%d,%d)", g.index, g.cluster, g.advance, g.xOffset, g.yOffset);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: shape_dump FONT.ttf\n");
        return 2;
    }
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) return 1;
    FT_Face face;
    if (const FT_Error error = FT_New_Face(library, argv[1], 0, &face)) {
        std::fprintf(stderr, "cannot open the font (FreeType error %d)\n", error);
        return 1;
    }
    std::printf("HarfBuzz %s\n", hb_version_string());
    bool kerned = false;
    for (int pixels : {12, 28, 61}) {
        if (FT_Set_Pixel_Sizes(face, 0, pixels) != 0) return 1;
        hb_font_t* font = hb_ft_font_create_referenced(face);
        const std::vector<Glyph> on = shape(font, true), off = shape(font, false);
        hb_font_destroy(font);
        print(pixels, "kern", on);
        print(pixels, "no kern", off);
        if (on.size() != off.size()) return 1;
        std::printf("%dpx kerning:", pixels);
        for (size_t i = 0; i + 1 < on.size(); ++i) {
            const int amount = on[i].advance - off[i].advance;
            kerned = kerned || amount != 0;
            std::printf(" %c%c=%d", text[on[i].cluster], text[on[i + 1].cluster], amount);
        }
        std::printf("\n");
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!kerned) {
        std::fprintf(stderr, "the kern feature moved no glyph\n");
        return 1;
    }
    return 0;
}
