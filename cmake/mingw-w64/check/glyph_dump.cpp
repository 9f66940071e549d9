// Prints the FreeType rendering of some glyphs, one line each: metrics and
// every coverage byte in hex. The same source is built for Linux and for
// Windows, and the two outputs must be equal.
//   glyph_dump FONT.ttf   (or no argument: a small built-in BDF font)
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

// A bitmap font in BDF text form, opened from memory when no font path is given, so the check
// needs no font file.
const char bdfFont[] =
    "STARTFONT 2.1\nFONT -check-fixed-medium-r-normal--8-80-75-75-c-80-iso10646-1\n"
    "SIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 -1\nSTARTPROPERTIES 2\nFONT_ASCENT 7\n"
    "FONT_DESCENT 1\nENDPROPERTIES\nCHARS 2\n"
    "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 6 7 1 0\nBITMAP\n"
    "30\n48\n84\nFC\n84\n84\n84\nENDCHAR\n"
    "STARTCHAR g\nENCODING 103\nSWIDTH 500 0\nDWIDTH 7 0\nBBX 5 6 1 -1\nBITMAP\n"
    "78\n88\n88\n78\n08\n70\nENDCHAR\nENDFONT\n";

// Loads and renders each character of `text` in turn and prints one line per glyph; it returns 1
// at the first FreeType failure and 0 once every character is printed.
int dump(FT_Face face, const char* text, int pixels) {
    // Only scalable faces take a new pixel size; the BDF face has no outlines, so for it `pixels`
    // is only the label printed.
    if (FT_IS_SCALABLE(face) && FT_Set_Pixel_Sizes(face, 0, pixels) != 0) return 1;
    for (const char* c = text; *c; ++c) {
        // The cast keeps bytes above 127 from turning into negative character codes.
        if (FT_Load_Char(face, static_cast<unsigned char>(*c), FT_LOAD_RENDER) != 0) return 1;
        const FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& b = g->bitmap;
        std::printf("%dpx '%c' %ux%u mode %d left %d top %d advance %ld:", pixels, *c, b.width,
                    b.rows, b.pixel_mode, g->bitmap_left, g->bitmap_top, g->advance.x);
        for (unsigned row = 0; row < b.rows; ++row) {
            // Pitch may be negative for bottom-up bitmaps, so the row offset is computed as a
            // signed long, not in unsigned arithmetic.
            const unsigned char* line = b.buffer + static_cast<long>(row) * b.pitch;
            // Mono bitmaps pack 8 pixels per byte, so a width of 6 gives (6 + 7) / 8 = 1 byte per
            // row; grey bitmaps use one byte per pixel. Padding bytes past these are not printed,
            // so the output does not depend on pitch.
            const unsigned bytes = b.pixel_mode == FT_PIXEL_MODE_MONO ? (b.width + 7) / 8 : b.width;
            for (unsigned x = 0; x < bytes; ++x) std::printf("%02x", line[x]);
            // Rows are separated by '/', with none after the last; a glyph with no rows, such as a
            // space, prints nothing after the colon.
            std::printf(row + 1 < b.rows ? "/" : "");
        }
        std::printf("\n");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) return 1;
    FT_Face face;
    const bool bdf = argc < 2;
    // strlen leaves out the terminating NUL, so FreeType gets only the font text.
    const FT_Error error =
        bdf ? FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bdfFont),
                                 static_cast<FT_Long>(std::strlen(bdfFont)), 0, &face)
            : FT_New_Face(library, argv[1], 0, &face);
    if (error != 0) {
        std::fprintf(stderr, "cannot open the font (FreeType error %d)\n", error);
        return 1;
    }
    // "Ag" are the two characters, encodings 65 and 103, that the built-in font defines.
    if (bdf) return dump(face, "Ag", 8);
    for (int pixels : {9, 16, 32, 61})
        if (dump(face, "Ag@%~ ", pixels) != 0) return 1;
    return 0;
}
