// FreeTypeLibrary and its registry, and the face it keeps open from one
// request to the next. The library may be constructed once per process:
// each test needs a process of its own, as CTest gives it.
#include "fonts/freetype_library.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/run_binary.hpp"
#include "fonts/font_fixtures.hpp"
#include "platform/console.hpp"
#include "support/scratch_dir.hpp"

namespace {

// These tests never run out of memory.
void nothingToReport() {}

// Gives each test a FreeTypeLibrary that writes into a string stream with colour off; since only
// one instance may be built per process, a test sharing a process with another is skipped rather
// than failed.
class Library : public testing::Test {
protected:
    // The constructor throws std::runtime_error once an instance was built in this process;
    // skipping in SetUp keeps the body from running, so library is never null inside a test body.
    void SetUp() override {
        try {
            library = std::make_unique<FreeTypeLibrary>(1, true, console, nothingToReport);
        } catch (const std::runtime_error& error) {
            GTEST_SKIP() << error.what() << ": run this test in a process of its own (ctest)";
        }
    }

    // The message of the failure of `load`, or "" when it succeeds.
    std::string failureOf(const std::string& path, std::uint32_t size,
                          const std::string& characters) {
        // Only std::runtime_error is caught, so any other exception still ends the test as an
        // error.
        try {
            library->loadFontCharacters(path, size, characters);
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "";
    }

    const FontRegistry& registry() const { return library->registry(); }

    // Set names in the order setsInVisitingOrder yields them, so a test can check that order
    // without walking the registry itself.
    std::vector<std::string> visitedNames() const {
        std::vector<std::string> names;
        for (const auto& set : setsInVisitingOrder(registry())) names.push_back(set->name);
        return names;
    }

    // text comes before console because console is built from it, and members are built in
    // declaration order.
    std::ostringstream text;
    console::Console console{text, false};
    // Declared last, so the library is destroyed before the console it was given.
    std::unique_ptr<FreeTypeLibrary> library;
};

// A second request for a path and size already loaded throws and leaves the registry as it was:
// one path, one set, the very same set pointer, and only the 'A' of the first request, not the
// "ab" of the second.
TEST_F(Library, duplicateRequestFailsAndChangesNothing) {
    const std::string tiny = fixtures::font("kiln-tiny.bdf");
    library->loadFontCharacters(tiny, 8, "A");
    // Kept to check afterwards that the failed request did not replace the set.
    const auto set = registry().at(tiny)->glyphSets.at(8);

    EXPECT_EQ(failureOf(tiny, 8, "ab"),
              "loadFontCharacters failed for " + tiny +
                  ", size 8; this font face & size was already used");
    ASSERT_EQ(registry().size(), 1u);
    ASSERT_EQ(registry().at(tiny)->glyphSets.size(), 1u);
    EXPECT_EQ(registry().at(tiny)->glyphSets.at(8), set);
    ASSERT_EQ(set->glyphs.size(), 1u);
    EXPECT_EQ(set->glyphs[0]->character, 'A');
    // The name joins family, style and size with no separators: "Kiln Tiny", "Bold", "8".
    EXPECT_EQ(set->name, "Kiln TinyBold8");
}

TEST_F(Library, failuresToOpenOrSizeNameThePathAndSize) {
    const std::string missing = "no/such/font.ttf";
    // The message gives the path as written and the requested size.
    EXPECT_EQ(failureOf(missing, 12, "A"), "FT_New_Face failed for no/such/font.ttf, size 12");
    // The path's entry exists from the duplicate check on, without a set.
    ASSERT_EQ(registry().count(missing), 1u);
    EXPECT_TRUE(registry().at(missing)->glyphSets.empty());

    // An existing, readable file that is not a font: FT_New_Face fails on its contents, and an
    // empty character list does not hide that, since the face is opened before any glyph is asked
    // for.
    const std::string notAFont = fixtures::font("../font_fixtures.hpp");
    EXPECT_EQ(failureOf(notAFont, 8, ""), "FT_New_Face failed for " + notAFont + ", size 8");

    // The bitmap font has an 8 pixel strike only.
    const std::string tiny = fixtures::font("kiln-tiny.bdf");
    // Here the face opens and only the sizing fails.
    EXPECT_EQ(failureOf(tiny, 9, "A"), "FT_Set_Pixel_Sizes failed for " + tiny + ", size 9");
    EXPECT_EQ(registry().at(tiny)->glyphSets.count(9), 0u);
    // The same file at its real strike then loads, so the failed size left the path's entry
    // usable.
    EXPECT_EQ(failureOf(tiny, 8, "A"), "");
}

// Sets are visited by path, then by ascending size, not in load order: loads of serif 20, sans 12,
// serif 10 and sans 0 are visited as sans 0, sans 12, serif 10, serif 20, since "DejaVuSans" sorts
// before "DejaVuSerif".
TEST_F(Library, visitingOrderIsPathThenSizeWhateverTheRequestOrder) {
    const std::string sans = fixtures::dejavu("DejaVuSans.ttf");
    const std::string serif = fixtures::dejavu("DejaVuSerif.ttf");
    library->loadFontCharacters(serif, 20, "A");
    library->loadFontCharacters(sans, 12, "A");
    library->loadFontCharacters(serif, 10, "A");
    // Size 0 is handed to FreeType as it is and filed under 0.
    library->loadFontCharacters(sans, 0, "A");

    // Four loads but two paths: all sizes of one path share one entry.
    EXPECT_EQ(registry().size(), 2u);
    EXPECT_EQ(registry().at(serif)->glyphSets.size(), 2u);
    EXPECT_EQ(visitedNames(), (std::vector<std::string>{"DejaVu SansBook0", "DejaVu SansBook12",
                                                        "DejaVu SerifBook10",
                                                        "DejaVu SerifBook20"}));
    // Two sizes of one file are two sets with their own glyphs.
    EXPECT_LT(registry().at(serif)->glyphSets.at(10)->glyphs[0]->height,
              registry().at(serif)->glyphSets.at(20)->glyphs[0]->height);
}

// Keys compare as unsigned bytes: 'Z' (0x5A) before 's' (0x73) before 'z' (0x7A), '.' before 'z'
// so z.bdf precedes zz.bdf, and 0xE9 after every ASCII byte; paths are not normalised, so
// sub/../z.bdf is a key of its own beside z.bdf.
TEST_F(Library, pathsAreKeysByteForByteAsUnsignedBytes) {
    const support_test::ScratchDir dir;
    // The same bitmap font under every name, so each load succeeds at its 8 pixel strike.
    const std::string font = support_test::readBytes(fixtures::font("kiln-tiny.bdf"));
    const std::string base = dir.path().string() + "/";
    // Requested out of order: Latin-1 byte, lower case, upper case, and one
    // file written two ways.
    for (const char* name : {"\xE9.bdf", "z.bdf", "Z.bdf", "zz.bdf"}) dir.write(name, font);
    // The directory must exist for sub/../z.bdf to open as z.bdf.
    std::filesystem::create_directory(dir.path() / "sub");
    for (const std::string& path : {base + "\xE9.bdf", base + "z.bdf", base + "Z.bdf",
                                    base + "zz.bdf", base + "sub/../z.bdf"}) {
        library->loadFontCharacters(path, 8, "A");
    }
    std::vector<std::string> keys;
    // Each key with the scratch prefix cut off, in the registry's own iteration order.
    for (const auto& entry : registry()) keys.push_back(entry.first.substr(base.size()));
    EXPECT_EQ(keys, (std::vector<std::string>{"Z.bdf", "sub/../z.bdf", "z.bdf", "zz.bdf",
                                              "\xE9.bdf"}));
}

// Two files whose faces give the same set name stay two sets, because sets are filed by path, not
// by name; the widths 5 and 3 show which glyph each set holds.
TEST_F(Library, equalNamesFromTwoFilesStayTwoSets) {
    const std::string tiny = fixtures::font("kiln-tiny.bdf");
    const std::string twin = fixtures::font("kiln-twin.bdf");
    library->loadFontCharacters(twin, 8, "A");
    library->loadFontCharacters(tiny, 8, "A");
    const auto& tinySet = *registry().at(tiny)->glyphSets.at(8);
    const auto& twinSet = *registry().at(twin)->glyphSets.at(8);
    EXPECT_EQ(tinySet.name, "Kiln TinyBold8");
    EXPECT_EQ(twinSet.name, "Kiln TinyBold8");
    EXPECT_EQ(tinySet.glyphs[0]->width, 5u);
    EXPECT_EQ(twinSet.glyphs[0]->width, 3u);

    const support_test::ScratchDir dir;
    const std::string baseName = (dir.path() / "fonts").string();
    // The base name is a prefix; the glyph table goes to it plus "Ascii.txt".
    library->createAtlas(baseName);
    // Each set keeps its own glyph in the table; tiny sorts before twin.
    const std::string table = support_test::readBytes(baseName + "Ascii.txt");
    // Lines end in \r\n; the twin's 'A' is at x 6, the tiny 'A' being 5 wide plus one pixel of
    // padding.
    EXPECT_EQ(table,
              "2 fonts\r\n"
              "Font named: Kiln TinyBold8\r\n1 glyphs\r\n"
              "[ A ] xy(0,0) wh(5,7) left(0) top(7) advance(6)\r\n"
              "Font named: Kiln TinyBold8\r\n1 glyphs\r\n"
              "[ A ] xy(6,0) wh(3,3) left(0) top(3) advance(4)\r\n");
}

// Checks the progress text, the sorted lists of each set, the glyph count, the atlas width and
// coverage, the placements in the table, and that the registry is empty afterwards.
TEST_F(Library, createAtlasReportsListsCountWidthAndCoverageThenEmptiesTheRegistry) {
    // Padding 1; the nameless face sorts first by path and has no family.
    library->loadFontCharacters(fixtures::font("kiln-tiny.bdf"), 8, "\xE9" "cab");
    library->loadFontCharacters(fixtures::font("kiln-nameless.bdf"), 6, "A");
    // Whatever createAtlas prints must come from createAtlas alone.
    EXPECT_EQ(text.str(), "");  // loading prints nothing

    const support_test::ScratchDir dir;
    library->createAtlas((dir.path() / "fonts").string());
    // Sorted A 2x2, 0xE9 2x2, c 10x2, a 4x4, b 3x5; placed b, a, c, 0xE9, A
    // into one row 6 pixels tall; 59 of 64 x 6 pixels hold glyphs.
    const std::string expected =
        "Sorting glyphs...\n"
        "\nRegular6\n A\n"
        "\nKiln TinyBold8\n a b c \xE9\n"
        "5 glyphs\n"
        "Placing glyphs onto 64 pixel wide image atlas\n"
        "Glyphs placed onto 64x6 image atlas with 15.3646% coverage\n";
    // Coverage is glyph area over atlas area: 4 + 4 + 20 + 16 + 15 = 59 pixels of 64 x 6 = 384,
    // which is 15.3646%; only the start of the output is compared.
    EXPECT_EQ(text.str().substr(0, expected.size()), expected);
    EXPECT_TRUE(registry().empty());

    const std::string table = support_test::readBytes((dir.path() / "fontsAscii.txt").string());
    // Each x is the previous x plus its width plus one pixel of padding: 0 + 3 + 1 = 4, 4 + 4 + 1
    // = 9, 9 + 10 + 1 = 20, 20 + 2 + 1 = 23.
    EXPECT_NE(table.find("[ b ] xy(0,0) wh(3,5)"), std::string::npos) << table;
    EXPECT_NE(table.find("[ a ] xy(4,0) wh(4,4)"), std::string::npos) << table;
    EXPECT_NE(table.find("[ c ] xy(9,0) wh(10,2)"), std::string::npos) << table;
    EXPECT_NE(table.find("[ \xE9 ] xy(20,0) wh(2,2)"), std::string::npos) << table;
    EXPECT_NE(table.find("[ A ] xy(23,0) wh(2,2)"), std::string::npos) << table;
}

TEST_F(Library, createAtlasWithoutGlyphs) {
    // Every configured set has glyphs, so only an empty registry gives no
    // glyphs at all: the width comes from the padding alone.
    const support_test::ScratchDir dir;
    // Called with nothing loaded, it still reports 0 glyphs and a 64 pixel wide atlas with 0 rows
    // and 0% coverage.
    library->createAtlas((dir.path() / "fonts").string());
    const std::string expected =
        "Sorting glyphs...\n"
        "0 glyphs\n"
        "Placing glyphs onto 64 pixel wide image atlas\n"
        "Glyphs placed onto 64x0 image atlas with 0% coverage\n";
    EXPECT_EQ(text.str().substr(0, expected.size()), expected);
}

// With colour on, the output switches between the progress colour for status lines and glyph lists
// and the highlight for set names, and ends in the highlight after the coverage line.
TEST(LibraryColours, createAtlasHighlightsSetNamesAndTheWriters) {
    std::ostringstream text;
    console::Console terminal(text, true);
    std::unique_ptr<FreeTypeLibrary> library;
    try {
        // Built here rather than in the fixture because it needs the colouring console; a second
        // instance in the process is skipped the same way.
        library = std::make_unique<FreeTypeLibrary>(1, true, terminal, nothingToReport);
    } catch (const std::runtime_error& error) {
        GTEST_SKIP() << error.what() << ": run this test in a process of its own (ctest)";
    }
    library->loadFontCharacters(fixtures::font("kiln-nameless.bdf"), 6, "A");
    const support_test::ScratchDir dir;
    library->createAtlas((dir.path() / "fonts").string());
    const std::string progress = console::sgrSequence(console::kProgress);
    const std::string highlight = console::sgrSequence(console::kHighlight);
    const std::string expected = progress + "Sorting glyphs...\n" + highlight + "\nRegular6\n" +
                                 progress + " A\n1 glyphs\n" +
                                 "Placing glyphs onto 64 pixel wide image atlas\n" +
                                 "Glyphs placed onto 64x3 image atlas with 2.08333% coverage\n" +
                                 highlight;
    // A single 2x2 glyph covers 4 of 64 x 3 = 192 pixels, which is 2.08333%.
    EXPECT_EQ(text.str().substr(0, expected.size()), expected);
}

// The once-per-process rule holds while the first instance lives and still holds after it is
// destroyed.
TEST(LibraryLifetime, secondConstructionFailsBeforeAndAfterTheFirstEnds) {
    std::ostringstream text;
    console::Console console(text, false);
    std::unique_ptr<FreeTypeLibrary> first;
    try {
        first = std::make_unique<FreeTypeLibrary>(0, false, console, nothingToReport);
    } catch (const std::runtime_error& error) {
        GTEST_SKIP() << error.what() << ": run this test in a process of its own (ctest)";
    }
    const char* message = "FreeTypeLibrary can only be constructed once";
    try {
        FreeTypeLibrary second(0, false, console, nothingToReport);
        FAIL() << "second construction succeeded";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), message);
    }
    // Destroying the first instance must not make construction possible again.
    first.reset();
    try {
        FreeTypeLibrary third(0, false, console, nothingToReport);
        FAIL() << "construction after the first ended succeeded";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), message);
    }
}

// One face stays open from a request to the next of the same file. Reusing
// it must not change a glyph, and every failure keeps its message and the
// request it belongs to.
struct Request {
    // A configured path, pixel size and characters, as loadFontCharacters takes them.
    std::string path;
    unsigned size;
    std::string characters;
};

// The glyph as a face opened just for this size renders it.
zor::GlyphData freshGlyph(const fixtures::Library& library, const Request& request,
                          std::uint8_t character) {
    // Every reference glyph comes from a face just opened at the request's size, so no earlier
    // size can have shaped it.
    const fixtures::Face face = fixtures::openFace(library, request.path, request.size);
    EXPECT_EQ(FT_Load_Char(face.get(), character, FT_LOAD_RENDER), 0);
    const FT_GlyphSlot slot = face->glyph;
    EXPECT_EQ(slot->bitmap.pixel_mode, FT_PIXEL_MODE_GRAY);
    zor::GlyphData glyph;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    // 26.6 fixed point to whole pixels: 1024 becomes 16.
    glyph.advance = static_cast<std::int32_t>(slot->advance.x >> 6);
    glyph.width = slot->bitmap.width;
    glyph.height = slot->bitmap.rows;
    glyph.pixels.resize(std::size_t{glyph.width} * glyph.height);
    // Row by row because the bitmap's pitch may differ from its width.
    for (std::uint32_t r = 0; r < glyph.height; ++r) {
        std::memcpy(glyph.pixels.data() + std::size_t{r} * glyph.width,
                    slot->bitmap.buffer + static_cast<std::ptrdiff_t>(r) * slot->bitmap.pitch,
                    glyph.width);
    }
    return glyph;
}

// Loads the requests through one library, whose face for a file stays open across that file's
// sizes, and compares every stored glyph with a freshly rendered one.
TEST(FaceReuse, EverySizeRendersAsFromAFaceOfItsOwn) {
    const std::string sans = fixtures::dejavu("DejaVuSans.ttf");
    const std::string serif = fixtures::dejavu("DejaVuSerif.ttf");
    // Sizes of one file in a row, rising and falling, then the file again
    // after another one.
    const std::vector<Request> requests = {
        {sans, 16, "Ag@ "}, {sans, 40, "Ag@"}, {sans, 9, "Ag@"},
        {serif, 16, "Ag"},  {sans, 24, "gA"},
    };
    std::ostringstream text;
    console::Console quiet(text, false);
    FreeTypeLibrary library(1, true, quiet, nothingToReport);
    // Sans is met at 16, 40 and 9 in a row, then after serif at 24.
    for (const Request& r : requests) library.loadFontCharacters(r.path, r.size, r.characters);

    const fixtures::Library reference = fixtures::openLibrary();
    for (const Request& r : requests) {
        // library.registry() is read after all loads; at throws if a request left no set.
        const auto& set = *library.registry().at(r.path)->glyphSets.at(r.size);
        const std::string what = r.path + " " + std::to_string(r.size);
        ASSERT_FALSE(set.glyphs.empty()) << what;
        for (const auto& glyph : set.glyphs) {
            const zor::GlyphData fresh = freshGlyph(reference, r, glyph->character);
            EXPECT_EQ(glyph->width, fresh.width) << what << " " << glyph->character;
            EXPECT_EQ(glyph->height, fresh.height) << what << " " << glyph->character;
            EXPECT_EQ(glyph->left, fresh.left) << what << " " << glyph->character;
            EXPECT_EQ(glyph->top, fresh.top) << what << " " << glyph->character;
            EXPECT_EQ(glyph->advance, fresh.advance) << what << " " << glyph->character;
            EXPECT_EQ(glyph->pixels, fresh.pixels) << what << " " << glyph->character;
        }
    }
}

// The full program on each configuration must print only the failing line's message, with that
// line's own path and size.
TEST(FaceReuse, FailuresKeepTheirRequest) {
    const std::string sans = fixtures::dejavu("DejaVuSans.ttf");
    const std::string serif = fixtures::dejavu("DejaVuSerif.ttf");
    const std::string bitmap = fixtures::font("kiln-tiny.bdf");  // only an 8 pixel strike
    struct Case {
        const char* what;
        std::string config;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"duplicate while its face is open", sans + " 12 a\n" + sans + " 12 b\n",
         "loadFontCharacters failed for " + sans + ", size 12; this font face & size was already used"},
        {"duplicate after another file", sans + " 12 a\n" + serif + " 12 a\n" + sans + " 12 a\n",
         "loadFontCharacters failed for " + sans + ", size 12; this font face & size was already used"},
        {"unopenable file after an open one", sans + " 12 a\n" + sans + " 14 a\nmissing.ttf 14 a\n",
         "FT_New_Face failed for missing.ttf, size 14"},
        {"unopenable file between sizes of one", sans + " 12 a\nmissing.ttf 12 a\n" + sans + " 13 a\n",
         "FT_New_Face failed for missing.ttf, size 12"},
        {"size missing from a reused face", bitmap + " 8 A\n" + bitmap + " 9 A\n",
         "FT_Set_Pixel_Sizes failed for " + bitmap + ", size 9"},
    };
    for (const Case& c : cases) {
        const support_test::ScratchDir dir;
        dir.write("fonts.txt", c.config);
        // A scratch directory per case keeps each run's fonts.txt apart.
        const e2e::Result result = e2e::runGlyphkiln(dir.path().string(), {"fonts.txt", "1"});
        EXPECT_EQ(result.out, "\nGlyphkiln v1.0\n\n" + c.message + "\n\n") << c.what;
    }
}

}  // namespace
