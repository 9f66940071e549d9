// The library against the program: on the same configuration and padding,
// buildAtlas and saveAtlas write exactly glyphkiln's files, in both
// formats, and the atlas in memory is what the reader reads from them; the
// same faults fail with glyphkiln's messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "library/library_fixture.hpp"

namespace library_test {
namespace {

using glyphkiln::Format;

// One case where the program and the library must write the same files. `what` names the case in
// traces, `configuration` becomes atlas.txt in a scratch folder, and `padding` is given to both
// runs.
struct SameBytes {
    const char* what;
    std::string configuration;
    std::uint32_t padding;
    std::vector<std::string> fixtureFonts;  // copied beside the configuration, which names them relatively
};

// GoogleTest prints a failing parameter with this, so only the short description is printed and
// not the configuration, which can hold every byte value or hundreds of lines.
void PrintTo(const SameBytes& c, std::ostream* out) { *out << c.what; }

std::vector<SameBytes> sameBytesCases() {
    const std::vector<std::string> fonts = benchmarkFonts();
    std::string big;
    // Two of the benchmark fonts, each at 128 and 256 pixels: four lines and four sets.
    for (const std::string& font : {fonts[0], fonts[3]}) big += font + " 128\n" + font + " 256\n";
    // The NUL case passes an explicit length of 10 to std::string, because a plain literal would
    // end at the embedded NUL.
    return {
        {"the end-to-end fixtures: relative and quoted paths, against path order",
         readBytes(kFixtureFonts + "fonts.txt"), 1, {"ember.bdf", "ash.bdf"}},
        {"the reader's bitmap fixture", kKiln + " 12 Ail ign.\n", 1, {}},
        {"every byte but the line feed", kTiny + " 4 " + everyByteButLineFeed() + "\n", 1, {}},
        {"NUL and invalid UTF-8 among the characters, padding 0", kTiny + std::string(" 12 A\0\xFF\xC3o\n", 10), 0,
         {}},
        {"255 glyph sets", sizesOf(kTiny, 1, 255, "AB"), 1, {}},
        {"the bundled example", readBytes(GLYPHKILN_TEST_DATA "/../example/fonts.txt"), 2, {}},
        {"the typical benchmark workload", typicalWorkload(), 2, {}},
        {"the large benchmark workload: 255 sets, 24,225 glyphs", largeWorkload(), 2, {}},
        {"big glyphs: 128 and 256 pixels", big, 2, {}},
    };
}

class LibraryMatchesProgram : public testing::TestWithParam<SameBytes> {};

// For each format, the program writes its files and they are read back as an atlas. The files are
// then removed, the library writes them again, and both the bytes and the built atlas are
// compared.
TEST_P(LibraryMatchesProgram, WritesTheSameBytesAndReadsBackTheSameAtlas) {
    const SameBytes& c = GetParam();
    const ScratchDir dir;
    // The configurations that name fonts by relative paths need the fonts copied into the scratch
    // folder first.
    for (const std::string& font : c.fixtureFonts) dir.write(font, readBytes(kFixtureFonts + font));
    // runProgram and runLibrary take the base name from `config` by cutting at its last '.'. The
    // base name of atlas.txt is therefore `baseName` below.
    const std::string config = dir.write("atlas.txt", c.configuration);
    const std::string baseName = dir / "atlas";
    for (const Format format : {Format::Container, Format::Raw}) {
        SCOPED_TRACE(format == Format::Raw ? "raw" : "container");
        // The program runs first. On success its image and descriptor are read into the outcome
        // before anything else touches them.
        const Outcome program = runProgram(dir.path().string(), config, c.padding, format);
        ASSERT_EQ(program.failure, "");
        // The reader's view of the program's files, taken before they are removed.
        const glyphkiln::Atlas read = glyphkiln::loadAtlas(descriptorName(baseName, format));
        // Without this removal, a saveAtlas that wrote nothing would still pass, because
        // runLibrary would read the program's files back.
        removeOutputs(baseName, format);

        const Outcome library = runLibrary(dir.path().string(), config, c.padding, format);
        ASSERT_EQ(library.failure, "");
        // EXPECT_TRUE on == keeps a mismatch from printing both images, which can be megabytes.
        EXPECT_TRUE(library.image == program.image) << "the images differ";
        EXPECT_TRUE(library.descriptor == program.descriptor) << "the descriptors differ";

        const glyphkiln::Atlas& built = library.atlas;
        EXPECT_EQ(built.image.width, read.image.width);
        EXPECT_EQ(built.image.height, read.image.height);
        EXPECT_TRUE(built.image.pixels == read.image.pixels);
        // ASSERT because the loops below index both sets by `s` and `g`.
        ASSERT_EQ(built.sets.size(), read.sets.size());
        for (std::size_t s = 0; s < built.sets.size(); ++s) {
            EXPECT_EQ(built.sets[s].name, read.sets[s].name);
            ASSERT_EQ(built.sets[s].glyphs.size(), read.sets[s].glyphs.size());
            for (std::size_t g = 0; g < built.sets[s].glyphs.size(); ++g) {
                const glyphkiln::Glyph& a = built.sets[s].glyphs[g];
                const glyphkiln::Glyph& b = read.sets[s].glyphs[g];
                // Every field is compared in one expression, so a mismatch reports just the set
                // and glyph indexes.
                EXPECT_TRUE(a.character == b.character && a.x == b.x && a.y == b.y && a.width == b.width &&
                            a.height == b.height && a.left == b.left && a.top == b.top && a.advance == b.advance)
                    << "set " << s << ", glyph " << g;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LibraryMatchesProgram, testing::ValuesIn(sameBytesCases()));

// Makes `folder` the working directory while it lives.
struct WorkingDirectory {
    // `before` is initialised before the body changes the working directory, so the destructor can
    // restore it.
    explicit WorkingDirectory(const std::filesystem::path& folder) : before(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    // This runs on any exit from the scope, including a failed assertion's return or an exception,
    // so later tests keep their working directory.
    ~WorkingDirectory() { std::filesystem::current_path(before); }
    const std::filesystem::path before;
};

// The end-to-end fixtures' checked-in files, which the program is held to
// too, come out of the library as well.
TEST(LibraryMatchesProgram, WritesTheCheckedInFiles) {
    // The fixture configuration names ember.bdf and ash.bdf relatively, so both are copied into
    // the scratch folder.
    const ScratchDir dir;
    for (const char* font : {"ember.bdf", "ash.bdf"}) dir.write(font, readBytes(kFixtureFonts + font));
    // The configuration is parsed from its text rather than loaded from a file. The fonts are then
    // given by their bytes, read from the scratch folder.
    std::vector<glyphkiln::FontRequest> requests = glyphkiln::parseConfiguration(readBytes(kFixtureFonts + "fonts.txt"));
    for (glyphkiln::FontRequest& request : requests) {
        const std::string bytes = readBytes(dir / request.fontPath);
        request.fontBytes = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    }
    // Padding 1, the same as the end-to-end fixture case among the same-bytes cases.
    const glyphkiln::Atlas atlas = glyphkiln::buildAtlas(requests, 1);
    {
        // The descriptor names the image as given: saved from inside the folder.
        const WorkingDirectory inside(dir.path());
        // The relative base name "fonts" makes the container descriptor name its image
        // "fontsAtlas.ovx", as the checked-in file does. Saving by the scratch path would write
        // that path into it.
        glyphkiln::saveAtlas(atlas, "fonts", Format::Container);
        glyphkiln::saveAtlas(atlas, "fonts", Format::Raw);
    }
    const std::string expected = GLYPHKILN_TEST_DATA "/e2e_output/expected/";
    for (const char* file : {"fontsAtlas.ovx", "fonts.ovx", "fontsAtlas.raw", "fontsAscii.txt"}) {
        // Each of the four checked-in files must match byte for byte. The file name is printed on
        // a mismatch.
        EXPECT_TRUE(readBytes(dir / file) == readBytes(expected + file)) << file;
    }
}

// A fault on which the program and the library must fail with the same message and write nothing.
struct SameFailure {
    const char* what;
    // The configuration, in which "DIR/" stands for the scratch folder.
    std::string configuration;
    std::uint32_t padding;
    Format format;
    // glyphkiln's message, "DIR/" as above.
    std::string message;
    // Where glyphkiln refuses to write what memory can not hold either,
    // buildAtlas says "can not build the atlas because" where glyphkiln names
    // its file: the rest of the message is the same.
    bool buildRefuses = false;
};

void PrintTo(const SameFailure& c, std::ostream* out) { *out << c.what; }

// Replaces every occurrence of `from`. The search resumes after the inserted text, so a `to` that
// contains `from` is not replaced again. For example, "DIR/a DIR/b" becomes "/s/a /s/b" for `to`
// "/s/".
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::string::size_type at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::vector<SameFailure> sameFailureCases() {
    const std::string sans = kDejaVu + "DejaVuSans.ttf";
    // The test writes 120 'F's into long.bdf as the family name. Set names then read longName +
    // "Regular6", 120 + 8 = 128 bytes, one past the limit in the messages.
    const std::string longName(120, 'F');
    const std::string tooLarge = " pixels is larger than the 65536x65536 pixels an atlas may have";
    std::string stretched;  // 9 sets of every byte, whose padding takes the rows past 65535
    // Each line holds 255 distinct characters, and sizes 1 to 9 give 9 sets.
    for (int size = 1; size <= 9; ++size) stretched += kTiny + " " + std::to_string(size) + " " + everyByteButLineFeed() + "\n";
    // The last two cases set buildRefuses. There buildAtlas already refuses, since memory can not
    // hold the atlas either.
    return {
        {"a font that is missing", "DIR/missing.ttf 12 A\n", 1, Format::Container,
         "FT_New_Face failed for DIR/missing.ttf, size 12"},
        {"a text file as the font", "DIR/text.ttf 12 A\n", 1, Format::Container,
         "FT_New_Face failed for DIR/text.ttf, size 12"},
        {"a folder as the font", "DIR/fonts.d 12 A\n", 1, Format::Raw, "FT_New_Face failed for DIR/fonts.d, size 12"},
        {"a size with a unit", kTiny + " 15px\n", 1, Format::Container,
         "zor::Utility::convertToUnsigned Bad conversion of [15px] to unsigned"},
        {"a size out of range", kTiny + " 4294967296\n", 1, Format::Container, "stoul argument out of range"},
        {"two blanks before the size", kTiny + "  15\n", 1, Format::Container, "invalid stoul argument"},
        {"nothing after the closing quote", "\"" + kTiny + "\"\n", 1, Format::Container, "invalid string position"},
        {"a line without a blank, after comment and blank lines", "// fonts\n\nnoblank\n", 1, Format::Container,
         "Invalid <configFile> format on line 3"},
        {"a missing quote", kTiny + " 12 A\n\"" + kTiny + " 12\n", 1, Format::Raw, "Missing quote on line 2"},
        {"no font at all", "// only a comment\n", 1, Format::Container,
         "Invalid data inside DIR/atlas.txt. No font information found."},
        {"a font and size twice", kTiny + " 12 A\n" + kKiln + " 12 A\n" + kTiny + " 12 B\n", 1, Format::Container,
         "loadFontCharacters failed for " + kTiny + ", size 12; this font face & size was already used"},
        {"a size the bitmap font lacks", kKiln + " 9 A\n", 1, Format::Container,
         "FT_Set_Pixel_Sizes failed for " + kKiln + ", size 9"},
        {"a pixel size FreeType can not render", sans + " 100000\n", 1, Format::Container,
         "FT_Load_Char failed for " + sans + ", size 100000 character !"},
        {"a set name longer than 127 bytes, raw", "DIR/long.bdf 6 Ab\n", 1, Format::Raw,
         "can not create DIR/atlasAscii.txt file because the font face name " + longName +
             "Regular6 is longer than 127 bytes"},
        {"a set name longer than 127 bytes", "DIR/long.bdf 6 Ab\n", 1, Format::Container,
         "can not create DIR/atlas.ovx file because the font face name " + longName +
             "Regular6 is longer than 127 bytes"},
        {"256 glyph sets", sizesOf(kTiny, 1, 256, "AB"), 0, Format::Container,
         "can not create DIR/atlas.ovx file because too many font faces stored (256).  ovx v1.0 files only "
         "supports up to 255 font faces per file"},
        {"256 glyph sets, raw", sizesOf(kTiny, 1, 256, "AB"), 0, Format::Raw,
         "can not create DIR/atlasAscii.txt file because too many font faces stored (256).  ovx v1.0 files "
         "only supports up to 255 font faces per file"},
        {"a folder where the image goes", kTiny + " 12 ABo\n", 2, Format::Container,
         "can not create DIR/atlasAtlas.ovx file because it could not be opened for writing"},
        {"a folder where the glyph text goes", kTiny + " 12 ABo\n", 2, Format::Raw,
         "can not create DIR/atlasAscii.txt file because it could not be opened for writing"},
        {"padding 4294967295", kTiny + " 12 ABo\n", 4294967295u, Format::Container,
         "can not create DIR/atlasAtlas.ovx file because the atlas of 8589934592x12884901909" + tooLarge, true},
        {"rows pushed past 65535 by the padding", stretched, 100, Format::Container,
         "can not create DIR/atlas.ovx file because Y1 texture coordinate (105524) is out of range for [ \xFF ] "
         "in SeedRegular1",
         true},
    };
}

// Parameterised over sameFailureCases. Each case gets its own scratch folder.
class LibraryFailsAsProgram : public testing::TestWithParam<SameFailure> {};

TEST_P(LibraryFailsAsProgram, WithTheSameMessage) {
    const SameFailure& c = GetParam();
    const ScratchDir dir;
    // The trailing '/' lets "DIR/" in messages and configurations be replaced by this spelling of
    // the folder.
    const std::string folder = dir.path().string() + "/";
    // text.ttf and fonts.d are the not-a-font file and the folder named by the FT_New_Face cases.
    dir.write("text.ttf", "This is not a font.\n");
    std::filesystem::create_directory(dir.path() / "fonts.d");
    std::string ember = readBytes(kFixtureFonts + "ember.bdf");
    const std::string family = "FAMILY_NAME \"Kiln Ember\"";
    // The ember fixture with a 120-byte family name, so the cases naming long.bdf get a set name
    // that is too long.
    ember.replace(ember.find(family), family.size(), "FAMILY_NAME \"" + std::string(120, 'F') + "\"");
    dir.write("long.bdf", ember);
    // Where an output is to be refused, a folder takes its name.
    const std::string message = replaced(c.message, "DIR/", folder);
    const std::string opened = " file because it could not be opened for writing";
    if (message.size() > opened.size() && message.compare(message.size() - opened.size(), opened.size(), opened) == 0) {
        // 15 is the length of "can not create ", so the substring is the refused file's path. For
        // example, "can not create DIR/atlasAtlas.ovx file because it could not be opened for
        // writing" makes a folder named DIR/atlasAtlas.ovx.
        std::filesystem::create_directory(message.substr(15, message.size() - opened.size() - 15));
    }
    dir.write("atlas.txt", replaced(c.configuration, "DIR/", folder));
    const std::string config = folder + "atlas.txt";  // spelt as the messages spell the folder
    // Taken after every fixture file and refusal folder exists, so the final check sees only what
    // the two runs added.
    const std::set<std::string> before = dir.entries();

    const Outcome program = runProgram(dir.path().string(), config, c.padding, c.format);
    EXPECT_EQ(program.failure, message);
    const Outcome library = runLibrary(dir.path().string(), config, c.padding, c.format);
    if (c.buildRefuses) {
        // 9 is the length of " because ". The library's message keeps everything after it and
        // swaps the file-naming head for "can not build the atlas because".
        EXPECT_EQ(library.failure, "can not build the atlas because " + message.substr(message.find(" because ") + 9));
    } else {
        EXPECT_EQ(library.failure, message);
    }
    // Neither wrote anything, nor left a temporary file.
    EXPECT_EQ(dir.entries(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, LibraryFailsAsProgram, testing::ValuesIn(sameFailureCases()));

}  // namespace
}  // namespace library_test
