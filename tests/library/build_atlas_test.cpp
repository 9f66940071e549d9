// glyphkiln::buildAtlas beyond what a configuration file can say: fonts
// given by their bytes, no requests, what memory holds and the files do
// not, and errors that keep their whole message.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "library/library_fixture.hpp"

namespace library_test {
namespace {

// Reads the whole file and returns it as a shared, read-only byte buffer, the form a FontRequest
// takes when a font is given by its bytes; sharing lets several requests point at one buffer.
std::shared_ptr<const std::vector<std::uint8_t>> bytesOf(const std::string& file) {
    const std::string bytes = readBytes(file);
    return std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
}

// Equal only when the names and glyph counts match and the glyphs, compared position by position,
// agree on character, x, y, width, height, left, top and advance; pixels and font facts are not
// compared here.
bool sameGlyphs(const glyphkiln::GlyphSet& a, const glyphkiln::GlyphSet& b) {
    if (a.name != b.name || a.glyphs.size() != b.glyphs.size()) return false;
    for (std::size_t g = 0; g < a.glyphs.size(); ++g) {
        const glyphkiln::Glyph& x = a.glyphs[g];
        const glyphkiln::Glyph& y = b.glyphs[g];
        if (x.character != y.character || x.x != y.x || x.y != y.y || x.width != y.width || x.height != y.height ||
            x.left != y.left || x.top != y.top || x.advance != y.advance) {
            return false;
        }
    }
    return true;
}

// Equal when the images have the same width, height and pixel buffer and each set, in order,
// passes sameGlyphs; a different set order counts as a different atlas.
bool sameAtlas(const glyphkiln::Atlas& a, const glyphkiln::Atlas& b) {
    if (a.image.width != b.image.width || a.image.height != b.image.height || a.image.pixels != b.image.pixels ||
        a.sets.size() != b.sets.size()) {
        return false;
    }
    for (std::size_t s = 0; s < a.sets.size(); ++s) {
        if (!sameGlyphs(a.sets[s], b.sets[s])) return false;
    }
    return true;
}

// The message of the failure of `call`, or "" when it succeeds.
template <typename Call>
std::string failureOf(Call call) {
    // Only glyphkiln::Error is caught, so any other exception escapes and fails the test by
    // itself.
    try {
        call();
    } catch (const glyphkiln::Error& error) {
        return error.message();
    }
    return "";
}

TEST(LibraryBuild, FontBytesGiveTheAtlasOfTheFile) {
    const std::string sans = kDejaVu + "DejaVuSans.ttf";
    const std::string serif = kDejaVu + "DejaVuSerif.ttf";
    const std::vector<glyphkiln::FontRequest> fromFiles = {
        {serif, nullptr, 20, ""}, {sans, nullptr, 12, "Ag"}, {serif, nullptr, 9, "xyz"}, {kKiln, nullptr, 12, ""}};
    // Two sizes of one file share a buffer, as a caller may have it.
    const auto serifBytes = bytesOf(serif);
    // Each request here lists the same path, size and characters as its counterpart in fromFiles,
    // so the path is kept only as a name and the bytes are what gets read.
    const std::vector<glyphkiln::FontRequest> fromBytes = {{serif, serifBytes, 20, ""},
                                                           {sans, bytesOf(sans), 12, "Ag"},
                                                           {serif, serifBytes, 9, "xyz"},
                                                           {kKiln, bytesOf(kKiln), 12, ""}};
    // Both builds pass 2 as the second argument, so the only difference between the two calls is
    // path versus bytes.
    EXPECT_TRUE(sameAtlas(glyphkiln::buildAtlas(fromFiles, 2), glyphkiln::buildAtlas(fromBytes, 2)));
}

TEST(LibraryBuild, BytesThatAreNoFontFailAsSuchAFile) {
    // Twenty 'x' bytes and an empty buffer: neither is a font, and the failure names the request's
    // path and size exactly as it would for a file.
    const auto text = std::make_shared<const std::vector<std::uint8_t>>(20, std::uint8_t{'x'});
    const auto none = std::make_shared<const std::vector<std::uint8_t>>();
    EXPECT_EQ(failureOf([&] { glyphkiln::buildAtlas({{"mine.ttf", text, 12, "A"}}, 1); }),
              "FT_New_Face failed for mine.ttf, size 12");
    // An empty path stays empty in the message, which gives "failed for , size 8".
    EXPECT_EQ(failureOf([&] { glyphkiln::buildAtlas({{"", none, 8, ""}}, 1); }), "FT_New_Face failed for , size 8");
    // A file that does follow one given by its bytes under the same name.
    EXPECT_EQ(failureOf([&] {
                  // The second request has no bytes, so it must open same.ttf from disk, which is
                  // absent; the first request's bytes are not reused for the equal name, and the
                  // error names size 13.
                  glyphkiln::buildAtlas({{"same.ttf", bytesOf(kTiny), 12, "A"}, {"same.ttf", nullptr, 13, "A"}}, 1);
              }),
              "FT_New_Face failed for same.ttf, size 13");
}

TEST(LibraryBuild, ErrorsKeepTheWholeMessage) {
    // The std::string holds a NUL followed by four more bytes, all part of the path.
    const std::string path = kTiny + std::string("\0junk", 5);
    try {
        glyphkiln::buildAtlas({{path, nullptr, 12, "A"}}, 0);
        FAIL() << "built";
    } catch (const glyphkiln::Error& error) {
        EXPECT_EQ(error.message(), "FT_New_Face failed for " + path + ", size 12");
        // what() is a C string and stops at the NUL, so it ends right after kTiny; message() keeps
        // every byte, including ", size 12".
        EXPECT_EQ(std::string(error.what()), "FT_New_Face failed for " + kTiny);
    }
}

TEST(LibraryBuild, NoRequestsGiveAnEmptyAtlasThatSaves) {
    // With no requests the atlas still has a width of 64 but a height of 0, no pixels and no sets.
    const glyphkiln::Atlas atlas = glyphkiln::buildAtlas({}, 3);
    EXPECT_EQ(atlas.image.width, 64u);
    EXPECT_EQ(atlas.image.height, 0u);
    EXPECT_TRUE(atlas.image.pixels.empty());
    EXPECT_TRUE(atlas.sets.empty());
    const ScratchDir dir;
    // Saving the empty atlas still writes both raw-format files: a CRLF-ended "0 fonts" text and
    // an image file of eight bytes.
    glyphkiln::saveAtlas(atlas, dir / "empty", glyphkiln::Format::Raw);
    EXPECT_EQ(readBytes(dir / "emptyAscii.txt"), "0 fonts\r\n");
    EXPECT_EQ(readBytes(dir / "emptyAtlas.raw"), std::string("\x40\0\0\0\0\0\0\0", 8));
}

// Memory holds what the files do not: saveAtlas refuses it, with
// glyphkiln's messages.
TEST(LibraryBuild, MoreSetsAndGlyphsThanAFileHolds) {
    std::string every;  // all 256 bytes, the line feed too, which no configuration line holds
    for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
    // One set of 256 glyphs, one for each byte value, one more than a file allows per font face.
    const glyphkiln::Atlas glyphs = glyphkiln::buildAtlas({{kTiny, nullptr, 6, every}}, 1);
    ASSERT_EQ(glyphs.sets.size(), 1u);
    EXPECT_EQ(glyphs.sets[0].glyphs.size(), 256u);

    std::vector<glyphkiln::FontRequest> requests;
    // Sizes 1 to 256 give 256 sets of the same two characters, one more than a file allows per
    // file.
    for (std::uint32_t size = 1; size <= 256; ++size) requests.push_back({kTiny, nullptr, size, "AB"});
    const glyphkiln::Atlas sets = glyphkiln::buildAtlas(requests, 1);
    ASSERT_EQ(sets.sets.size(), 256u);
    // The pixels of every set are kept: the last set's glyphs are those of an
    // atlas of that set alone.
    const glyphkiln::Atlas last = glyphkiln::buildAtlas({{kTiny, nullptr, 256, "AB"}}, 1);
    ASSERT_EQ(last.sets.size(), 1u);
    const glyphkiln::GlyphSet& inMany = sets.sets.back();
    ASSERT_EQ(inMany.glyphs.size(), last.sets[0].glyphs.size());
    for (std::size_t g = 0; g < inMany.glyphs.size(); ++g) {
        const glyphkiln::Glyph& a = inMany.glyphs[g];
        const glyphkiln::Glyph& b = last.sets[0].glyphs[g];
        ASSERT_TRUE(a.hasPixels());
        ASSERT_EQ(a.width, b.width);
        ASSERT_EQ(a.height, b.height);
        for (std::uint32_t row = 0; row < a.height; ++row) {
            for (std::uint32_t column = 0; column < a.width; ++column) {
                // Compares every pixel inside each glyph's rectangle in both images, so pixels of
                // the last set that were dropped or overwritten in the 256-set atlas would show
                // here.
                ASSERT_EQ(sets.image.at(a.x + column, a.y + row), last.image.at(b.x + column, b.y + row));
            }
        }
    }

    const ScratchDir dir;
    // The container save names fonts.ovx and the glyph limit; the raw save below names
    // fontsAscii.txt and the set limit.
    EXPECT_EQ(failureOf([&] { glyphkiln::saveAtlas(glyphs, dir / "fonts", glyphkiln::Format::Container); }),
              "can not create " + (dir / "fonts.ovx") + " file because too many font glyphs stored (256) for " +
                  glyphs.sets[0].name + ".  ovx v1.0 files only supports up to 255 glyphs per font face");
    EXPECT_EQ(failureOf([&] { glyphkiln::saveAtlas(sets, dir / "fonts", glyphkiln::Format::Raw); }),
              "can not create " + (dir / "fontsAscii.txt") +
                  " file because too many font faces stored (256).  ovx v1.0 files only supports up to 255 font "
                  "faces per file");
    // Neither refused save leaves any file in the folder.
    EXPECT_TRUE(dir.entries().empty());
}

}  // namespace
}  // namespace library_test
