// libpng, zlib, FreeType and HarfBuzz linked statically into one Windows test
// program (the shape of the program's own tests): each round-trips, opens or
// shapes real data.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <string>
#include <thread>
#include <vector>

// Encodes a 7x5 grey image to PNG in memory, decodes it and expects the same bytes back.
TEST(StaticLibraries, PngRoundTripsAGreyImageInMemory) {
    std::vector<unsigned char> pixels(7 * 5);
    // i * 7 reaches at most 34 * 7 = 238, so every pixel value fits in a byte without wrapping.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 7;
    image.height = 5;
    image.format = PNG_FORMAT_GRAY;
    png_alloc_size_t size = 0;
    // This call only measures the encoded size, which sizes the buffer for the real write that
    // follows.
    ASSERT_TRUE(png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, nullptr));
    std::vector<unsigned char> encoded(size);
    ASSERT_TRUE(png_image_write_to_memory(&image, encoded.data(), &size, 0, pixels.data(), 0, nullptr));

    png_image read{};
    read.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&read, encoded.data(), size));
    // The format is set before PNG_IMAGE_SIZE, which uses it to size the decoded buffer.
    read.format = PNG_FORMAT_GRAY;
    std::vector<unsigned char> decoded(PNG_IMAGE_SIZE(read));
    ASSERT_TRUE(png_image_finish_read(&read, nullptr, decoded.data(), 0, nullptr));
    EXPECT_EQ(decoded, pixels);
}

TEST(StaticLibraries, ZlibRoundTrips) {
    const std::string text(1000, 'k');
    // compressBound gives the worst-case output size, so compress cannot run out of room.
    std::vector<Bytef> packed(compressBound(text.size()));
    uLongf packedSize = packed.size();
    ASSERT_EQ(compress(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(text.data()), text.size()), Z_OK);
    // 1000 equal bytes must shrink, which shows that real compression ran.
    EXPECT_LT(packedSize, text.size());
    std::string unpacked(text.size(), '\0');
    uLongf unpackedSize = unpacked.size();
    // uncompress rewrites unpackedSize with the bytes it produced; the string is sized to the
    // exact original length beforehand.
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(&unpacked[0]), &unpackedSize, packed.data(), packedSize), Z_OK);
    EXPECT_EQ(unpacked, text);
}

TEST(StaticLibraries, FreeTypeOpensTheSystemFontAndThreadsRun) {
    FT_Library library = nullptr;
    // An ASSERT inside the lambda returns only from the lambda, so the null check after join is
    // what catches a failed initialisation.
    std::thread([&] { ASSERT_EQ(FT_Init_FreeType(&library), 0); }).join();
    ASSERT_NE(library, nullptr);
    FT_Face face = nullptr;
    // The font path must exist on the machine that runs the test.
    ASSERT_EQ(FT_New_Face(library, "Z:/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face), 0);
    EXPECT_STREQ(face->family_name, "DejaVu Sans");
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

// The font's kerning through hb-ft, on another thread: "AV" set closer with
// the kern feature on than with it off.
TEST(StaticLibraries, HarfBuzzKernsAPairWithTheSystemFont) {
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, "Z:/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 32), 0);
    hb_font_t* font = hb_ft_font_create_referenced(face);
    // Shapes "AV" and returns the first glyph's advance; it returns 0 unless shaping gives exactly
    // two glyphs, which then fails EXPECT_GT(plain, 0).
    auto advanceOfA = [font](bool kern) {
        hb_buffer_t* buffer = hb_buffer_create();
        hb_buffer_add_utf8(buffer, "AV", -1, 0, -1);
        hb_buffer_guess_segment_properties(buffer);
        // Start 0 and end (unsigned)-1 apply the feature to the whole buffer.
        const hb_feature_t feature{HB_TAG('k', 'e', 'r', 'n'), kern ? 1u : 0u, 0, static_cast<unsigned>(-1)};
        hb_shape(font, buffer, &feature, 1);
        unsigned count = 0;
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
        const int advance = count == 2 ? pos[0].x_advance : 0;
        hb_buffer_destroy(buffer);
        return advance;
    };
    int kerned = 0, plain = 0;
    // Both shapes run on one other thread, and their results are read only after join.
    std::thread([&] { kerned = advanceOfA(true); plain = advanceOfA(false); }).join();
    EXPECT_GT(plain, 0);
    EXPECT_LT(kerned, plain);
    // The hb font holds its own reference to the face, which hb_font_destroy releases before
    // FT_Done_Face drops the face.
    hb_font_destroy(font);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
