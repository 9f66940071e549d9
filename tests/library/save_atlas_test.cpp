// glyphkiln::saveAtlas on atlases made by hand: the bytes of each format,
// glyphkiln's checks with its messages, the refusal of an atlas that is
// not whole, and the safe replacement.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "library/library_fixture.hpp"
#include "output/output_fixture.hpp"

namespace library_test {
namespace {

using glyphkiln::Format;

// The writers' sample (tests/output/output_fixture.hpp) as an atlas in
// memory: its sets with their glyphs in the order the files list them.
glyphkiln::Atlas sampleAtlas() {
    // Built field by field, so each refusal below can change one part and leave the rest valid.
    glyphkiln::Atlas atlas;
    atlas.image.width = output_test::kSampleWidth;
    atlas.image.height = output_test::kSampleHeight;
    // The first eight bytes of the writers' sample image are dropped, and the remaining 40 are the
    // pixels. The image is 8x5, as the refusal "39 bytes, not the 8x5" after one pop_back shows.
    const std::string image = output_test::sampleImage().substr(8);
    atlas.image.pixels.assign(image.begin(), image.end());
    glyphkiln::GlyphSet regular;
    regular.name = "Tiny Regular8";
    // Each glyph starts with its character, then the x, y, width and height of its rectangle, as
    // the refusal of [ A ] at (6,0 3x2) shows. The list is in the files' order, not sorted, and
    // the space has an empty rectangle.
    regular.glyphs = {{' ', 0, 0, 0, 0, 0, 0, 4}, {'g', 4, 0, 2, 3, -5, 1, 3}, {'A', 0, 0, 3, 2, 0, 2, 4}};
    glyphkiln::GlyphSet bold;
    bold.name = "Tiny Bold8";
    bold.glyphs = {{'x', 0, 3, 2, 2, 1, 2, 3}};
    // Regular comes first, so sets[0].glyphs[2] is the 'A' that the refusals change.
    atlas.sets = {regular, bold};
    return atlas;
}

TEST(LibrarySave, WritesEachFormatByteForByte) {
    const ScratchDir dir;
    const glyphkiln::Atlas atlas = sampleAtlas();
    // One base name serves both formats, because their four file names differ.
    glyphkiln::saveAtlas(atlas, dir / "fonts", Format::Container);
    glyphkiln::saveAtlas(atlas, dir / "fonts", Format::Raw);
    EXPECT_EQ(readBytes(dir / "fontsAtlas.ovx"), output_test::header(1) + output_test::sampleImage());
    // The descriptor names its image by the base name as given, here the full scratch path.
    EXPECT_EQ(readBytes(dir / "fonts.ovx"), output_test::sampleDescriptor(dir / "fontsAtlas.ovx"));
    EXPECT_EQ(readBytes(dir / "fontsAtlas.raw"), output_test::sampleImage());
    EXPECT_EQ(readBytes(dir / "fontsAscii.txt"), output_test::sampleGlyphText());
    // Exactly these four names, so neither save left a temporary file.
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"fontsAtlas.ovx", "fonts.ovx", "fontsAtlas.raw", "fontsAscii.txt"}));
}

// One invalid atlas: `change` is applied to a fresh sample, which `format` then fails to save.
struct Refusal {
    const char* what;
    std::function<void(glyphkiln::Atlas&)> change;
    Format format;
    // The message, in which "BASE" stands for the base name.
    std::string message;
};

TEST(LibrarySave, RefusesAsGlyphkilnDoesAndWhatIsNotWhole) {
    const std::string because = "can not create BASE.ovx file because ";
    const std::string inSet = " is out of range for [ A ] in Tiny Regular8";
    const auto glyphA = [](glyphkiln::Atlas& atlas) -> glyphkiln::Glyph& { return atlas.sets[0].glyphs[2]; };
    const std::vector<Refusal> refusals = {
        {"an atlas wider than 65536 pixels",
         [](glyphkiln::Atlas& atlas) {
             // With height 0 the empty pixels still match the 131072x0 size, so only the width
             // limit is left to fail.
             atlas.image.width = 131072;
             atlas.image.height = 0;
             atlas.image.pixels.clear();
         },
         Format::Raw,
         "can not create BASEAtlas.raw file because the atlas of 131072x0 pixels is larger than the 65536x65536 "
         "pixels an atlas may have"},
        {"a set name of 128 bytes", [](glyphkiln::Atlas& atlas) { atlas.sets[1].name = std::string(128, 'n'); },
         Format::Container, because + "the font face name " + std::string(128, 'n') + " is longer than 127 bytes"},
        {"256 sets",
         [](glyphkiln::Atlas& atlas) {
             while (atlas.sets.size() < 256) atlas.sets.push_back(atlas.sets[1]);
         },
         Format::Container,
         because + "too many font faces stored (256).  ovx v1.0 files only supports up to 255 font faces per file"},
        {"a rectangle reaching column 65536",
         [&](glyphkiln::Atlas& atlas) {
             // X2 in the message is x + width, 65533 + 3 = 65536.
             glyphA(atlas).x = 65533;
             glyphA(atlas).width = 3;
         },
         Format::Container, because + "X2 texture coordinate (65536)" + inSet},
        {"a rectangle reaching row 65536",
         [&](glyphkiln::Atlas& atlas) {
             // Y2 is y + height, 65535 + 1 = 65536.
             glyphA(atlas).y = 65535;
             glyphA(atlas).height = 1;
         },
         Format::Container, because + "Y2 texture coordinate (65536)" + inSet},
        {"left -32768", [&](glyphkiln::Atlas& atlas) { glyphA(atlas).left = -32768; }, Format::Container,
         because + "Distance from origin to left side (-32768)" + inSet},
        {"top -32768", [&](glyphkiln::Atlas& atlas) { glyphA(atlas).top = -32768; }, Format::Container,
         because + "Distance from origin to top (-32768)" + inSet},
        {"a last set without glyphs",
         [](glyphkiln::Atlas& atlas) {
             // A copy of Tiny Bold8, so the message names that set even though the first copy has
             // glyphs.
             atlas.sets.push_back(atlas.sets[1]);
             atlas.sets.back().glyphs.clear();
         },
         Format::Container, because + "could not find glyphs belonging to Tiny Bold8"},
        {"an image of too few bytes", [](glyphkiln::Atlas& atlas) { atlas.image.pixels.pop_back(); },
         Format::Container, "can not save the atlas because its image holds 39 bytes, not the 8x5 its size needs"},
        {"a rectangle outside the image", [&](glyphkiln::Atlas& atlas) { glyphA(atlas).x = 6; }, Format::Raw,
         "can not save the atlas because the rectangle of glyph [ A ] in Tiny Regular8 (6,0 3x2) lies outside "
         "the 8x5 image"},
        {"a format that is neither", [](glyphkiln::Atlas&) {}, static_cast<Format>(7),
         "can not save the atlas because the format is neither Container nor Raw"},
    };
    // Every refusal gets a fresh folder and a fresh sample, so one change never carries into the
    // next.
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        const ScratchDir dir;
        glyphkiln::Atlas atlas = sampleAtlas();
        refusal.change(atlas);
        std::string message = refusal.message;
        // Only the first "BASE" is replaced, and no message here holds two.
        if (message.find("BASE") != std::string::npos) message.replace(message.find("BASE"), 4, dir / "fonts");
        try {
            glyphkiln::saveAtlas(atlas, dir / "fonts", refusal.format);
            ADD_FAILURE() << "saved";
        } catch (const glyphkiln::Error& error) {
            EXPECT_EQ(error.message(), message);
        }
        // A refused save leaves the folder empty.
        EXPECT_TRUE(dir.entries().empty());
    }
}

// The image name is checked in the container format only, where the
// descriptor holds it: glyphkiln's message and limit.
TEST(LibrarySave, ImageNameLongerThanItsField) {
    const ScratchDir dir;
    const std::string folder = dir.path().string() + "/";
    // The name is padded so that `fits` + "Atlas.ovx" (9 bytes) is exactly 127 bytes. `tooLong`
    // adds one 'b' to make 128.
    const std::string fits = folder + std::string(127 - folder.size() - 9, 'b');
    const std::string tooLong = fits + "b";
    const glyphkiln::Atlas atlas = sampleAtlas();
    glyphkiln::saveAtlas(atlas, fits, Format::Container);
    // Raw writes no image name into its files, so the longer base name saves there.
    glyphkiln::saveAtlas(atlas, tooLong, Format::Raw);
    try {
        glyphkiln::saveAtlas(atlas, tooLong, Format::Container);
        FAIL() << "saved";
    } catch (const glyphkiln::Error& error) {
        EXPECT_EQ(error.message(), "can not create " + tooLong + ".ovx file because the image file name " + tooLong +
                                       "Atlas.ovx is longer than 127 bytes");
    }
    // Two container files from `fits` and two raw files from `tooLong`. The refused save added
    // none.
    EXPECT_EQ(dir.entries().size(), 4u);
}

TEST(LibrarySave, ReplacesBothFilesOrNeither) {
    const ScratchDir dir;
    // Earlier files under both container names: a successful save must replace them.
    dir.write("fontsAtlas.ovx", "earlier image");
    dir.write("fonts.ovx", "earlier descriptor");
    glyphkiln::saveAtlas(sampleAtlas(), dir / "fonts", Format::Container);
    EXPECT_EQ(readBytes(dir / "fonts.ovx"), output_test::sampleDescriptor(dir / "fontsAtlas.ovx"));

    // The glyph text's name taken by a folder: the image is not replaced either.
    dir.write("fontsAtlas.raw", "earlier image");
    // A folder in the glyph text's place makes the raw save fail after its image could have been
    // written.
    std::filesystem::create_directory(dir.path() / "fontsAscii.txt");
    try {
        glyphkiln::saveAtlas(sampleAtlas(), dir / "fonts", Format::Raw);
        FAIL() << "saved";
    } catch (const glyphkiln::Error& error) {
        EXPECT_EQ(error.message(), "can not create " + (dir / "fontsAscii.txt") +
                                       " file because it could not be opened for writing");
    }
    // The earlier image is still there, so the failed save replaced neither file.
    EXPECT_EQ(readBytes(dir / "fontsAtlas.raw"), "earlier image");
    // Still four names: the failed raw save left no temporary file beside them.
    EXPECT_EQ(dir.entries(),
              (std::set<std::string>{"fontsAtlas.ovx", "fonts.ovx", "fontsAtlas.raw", "fontsAscii.txt"}));
}

}  // namespace
}  // namespace library_test
