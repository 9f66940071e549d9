// The font facts of the library: what buildAtlas gives each set against
// addFontFactsFromConfiguration on the same atlas read back from its files,
// and addFontFactsFromJson on the JSON the export writes and on JSON it
// must refuse. (The facts themselves against FreeType and HarfBuzz:
// tests/fonts/pair_kerning_test.cpp, tests/inspect/config_facts_test.cpp.)
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "library/library_fixture.hpp"

namespace {

using library_test::ScratchDir;

// A fixed system path to an outline font that has kerning; the test needs it installed.
const std::string kQuicksand = "/usr/share/fonts/truetype/quicksand/Quicksand-Regular.ttf";

// One case: a label, the configuration text, and whether the fonts reach buildAtlas as bytes
// instead of paths.
struct BuildCase {
    std::string label;
    std::string configuration;
    bool bytesInMemory;  // the fonts given to buildAtlas as bytes rather than paths
};

TEST(LibraryFontFacts, BuildAtlasGivesEachSetTheFactsTheConfigurationGivesItsFiles) {
    const std::string sans = library_test::kDejaVu + "DejaVuSans.ttf";
    // Three requests over two fonts; the second asks for characters that include control bytes and
    // a byte above 127, some of which the font may lack.
    const std::string kerned = sans + " 20\n" + kQuicksand + " 28 AVATAR To Wa\x01\x7F\xE6\n" + sans + " 11\n";
    const std::vector<BuildCase> cases = {
        {"two fonts, one lacking characters", kerned, false},
        {"the same fonts given as bytes", kerned, true},
        {"a bitmap font without kerning", library_test::kKiln + " 12 Ail\n", false},
        {"the typical benchmark workload", library_test::typicalWorkload(), false},
    };
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.label);
        const ScratchDir dir;
        const std::string config = dir.write("atlas.txt", c.configuration);
        // The same text as the file, so the built atlas and the one read back come from identical
        // requests.
        std::vector<glyphkiln::FontRequest> requests = glyphkiln::parseConfiguration(c.configuration);
        if (c.bytesInMemory) {
            for (glyphkiln::FontRequest& request : requests) {
                const std::string bytes = library_test::readBytes(request.fontPath);
                // The path is kept in the request as its name; the bytes are what buildAtlas
                // reads.
                request.fontBytes = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
            }
        }
        const glyphkiln::Atlas built = glyphkiln::buildAtlas(requests, 1);
        glyphkiln::saveAtlas(built, dir / "atlas", glyphkiln::Format::Container);
        glyphkiln::Atlas read = glyphkiln::loadAtlas(dir / "atlas.ovx");
        // An atlas loaded from its files has no facts until a configuration or JSON supplies them.
        for (const glyphkiln::GlyphSet& set : read.sets) EXPECT_FALSE(set.facts.known);
        glyphkiln::addFontFactsFromConfiguration(read, config);
        ASSERT_EQ(built.sets.size(), read.sets.size());
        std::size_t pairs = 0;
        for (std::size_t s = 0; s < built.sets.size(); ++s) {
            SCOPED_TRACE(built.sets[s].name);
            const glyphkiln::FontFacts& facts = built.sets[s].facts;
            EXPECT_TRUE(facts.known);
            // The facts of each built set must equal those addFontFactsFromConfiguration gives the
            // matching set read back.
            EXPECT_TRUE(facts == read.sets[s].facts);
            EXPECT_GT(facts.metrics.lineHeight, 0);
            pairs += facts.kerning.size();
        }
        // Not vacuous: the outline fonts kern, the bitmap font does not.
        EXPECT_EQ(pairs == 0, c.label == "a bitmap font without kerning") << pairs << " kerning pairs";
    }
}

TEST(LibraryFontFacts, AConfigurationThatDoesNotMakeTheAtlasChangesNothing) {
    const ScratchDir dir;
    const std::string sans = library_test::kDejaVu + "DejaVuSans.ttf";
    const glyphkiln::Atlas built = glyphkiln::buildAtlas(glyphkiln::parseConfiguration(sans + " 20 AV\n"), 1);
    glyphkiln::saveAtlas(built, dir / "atlas", glyphkiln::Format::Raw);
    // The raw format is loaded through its text file atlasAscii.txt.
    glyphkiln::Atlas read = glyphkiln::loadAtlas(dir / "atlasAscii.txt");
    const std::string other = dir.write("other.txt", sans + " 20 AVT\n");
    try {
        glyphkiln::addFontFactsFromConfiguration(read, other);
        FAIL() << "a configuration asking for another character was taken";
    } catch (const glyphkiln::Error& e) {
        // The message names the configuration file, its line, that line's path and size, the
        // character and its code, and the set by its 1-based number and name.
        EXPECT_EQ(e.message(), other + " line 1 (" + sans + " 20) asks for the character T (84), which set 1 "
                               "(DejaVu SansBook20) of the atlas does not hold");
    }
    // The refused configuration leaves the set without facts.
    EXPECT_FALSE(read.sets[0].facts.known);
}

// A one-set atlas of A and V, by hand.
glyphkiln::Atlas handMadeAtlas(const std::string& setName) {
    glyphkiln::Atlas atlas;
    glyphkiln::GlyphSet set;
    set.name = setName;
    // Two one-pixel glyphs, A and V, side by side; the atlas has no image pixels.
    set.glyphs = {{'A', 0, 0, 1, 1, 0, 1, 2}, {'V', 1, 0, 1, 1, 0, 1, 2}};
    atlas.sets.push_back(set);
    return atlas;
}

// The JSON of one set as the export writes it, with `facts` spliced in.
std::string exportJson(const std::string& name, const std::string& facts,
                       const std::string& glyphs = "{\"code\":65,\"x\":0},{\"code\":86}") {
    // The name is spliced in as JSON text, quotes included; every offset in the refusal test is
    // counted on this exact text, so changing it shifts them all.
    return "{\"format\":\"ovx\",\"image\":\"a\\u00e9.ovx\",\"width\":2,\"height\":1,\"sets\":[\n{\"name\":" + name +
           facts + ",\"glyphs\":[" + glyphs + "]}]}\n";
}

// The kerning is listed V-A before A-V so the reader's sorting can be seen; V is listed as
// missing.
const std::string kFacts = ",\"metrics\":{\"ascender\":9,\"descender\":-3,\"lineHeight\":14},\"kerning\":["
                           "{\"first\":86,\"second\":65,\"amount\":-1},{\"first\":65,\"second\":86,\"amount\":-2}],"
                           "\"missing\":[86]";

TEST(LibraryFontFacts, FromJsonReadsWhatTheExportWrites) {
    // A name of bytes that are not UTF-8 comes escaped, UTF-8 as it is.
    glyphkiln::Atlas atlas = handMadeAtlas("Caf\xE9 \xC3\xA9 \"12\"");
    glyphkiln::addFontFactsFromJson(atlas, exportJson("\"Caf\\u00e9 \xC3\xA9 \\\"12\\\"\"", kFacts));
    const glyphkiln::FontFacts& facts = atlas.sets[0].facts;
    EXPECT_TRUE(facts.known);
    EXPECT_TRUE(facts.metrics == (glyphkiln::LineMetrics{9, -3, 14}));
    // Ordered by first, then second, as FontFacts promises.
    EXPECT_EQ(facts.kerning, (std::vector<glyphkiln::KerningPair>{{'A', 'V', -2}, {'V', 'A', -1}}));
    EXPECT_EQ(facts.missing, std::vector<std::uint8_t>{'V'});
}

TEST(LibraryFontFacts, FromJsonRefusesWhatTheExportDoesNotWriteNamingWhere) {
    const std::string name = "\"Test12\"";
    // Offsets are byte positions in the text: in "{\"sets\":[]}" the eight bytes before '[' put it
    // at offset 8, and in "{\"sets\":[01]}" the 0 sits at offset 9. The full export text is 286
    // bytes long, so the appended x is at offset 286.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "JSON offset 0: the text ends where a value should be"},
        {"[]", "JSON offset 0: the export is not an object"},
        {"{\"sets\":[]}", "JSON offset 8: the export has 0 sets, the atlas 1"},
        {"{\"sets\":{}}", "JSON offset 8: the export: \"sets\" is not an array"},
        {"{\"set\":[]}", "JSON offset 0: the export has no \"sets\""},
        {exportJson(name, kFacts) + "x", "JSON offset 286: more after the value"},
        {exportJson(name, kFacts).substr(0, 118), "JSON offset 118: the text ends inside a string"},
        {exportJson(name, kFacts).substr(0, 120), "JSON offset 120: expected ':'"},
        {exportJson("\"Other12\"", kFacts), "JSON offset 68: set 1 of the export is Other12, the atlas's Test12"},
        {exportJson("\"Test\\u013212\"", kFacts),
         "JSON offset 81: a \\u escape above \\u00ff, which the export never writes"},
        {exportJson(name, ""), "JSON offset 68: set 1 (Test12) has no font facts: the export was made without --config"},
        {exportJson(name, ",\"metrics\":{\"ascender\":9}"), "JSON offset 95: set 1 (Test12)'s metrics has no \"descender\""},
        {exportJson(name, ",\"metrics\":{\"ascender\":9,\"descender\":-3,\"lineHeight\":14},\"missing\":[]"),
         "JSON offset 68: set 1 (Test12) has no \"kerning\""},
        {exportJson(name, ",\"metrics\":{\"ascender\":9,\"descender\":-3},\"kerning\":[],\"missing\":[]"),
         "JSON offset 95: set 1 (Test12)'s metrics has no \"lineHeight\""},
        {exportJson(name, ",\"metrics\":{\"ascender\":\"9\",\"descender\":-3,\"lineHeight\":14},\"kerning\":[],\"missing\":[]"),
         "JSON offset 107: set 1 (Test12)'s metrics: \"ascender\" is not an integer"},
        {exportJson(name, ",\"metrics\":{\"ascender\":9.5,\"descender\":-3,\"lineHeight\":14},\"kerning\":[],\"missing\":[]"),
         "JSON offset 108: a number that is not an integer"},
        {exportJson(name, ",\"metrics\":{\"ascender\":2147483648,\"descender\":-3,\"lineHeight\":14},\"kerning\":[],"
                          "\"missing\":[]"),
         "JSON offset 107: set 1 (Test12)'s metrics: \"ascender\" 2147483648 is not in -2147483648..2147483647"},
        {exportJson(name, ",\"metrics\":{\"ascender\":9,\"descender\":-3,\"lineHeight\":14},\"kerning\":["
                          "{\"first\":65,\"second\":322,\"amount\":1}],\"missing\":[]"),
         "JSON offset 173: set 1 (Test12): the character code 322 is not in 0..255"},
        {exportJson(name, ",\"metrics\":{\"ascender\":9,\"descender\":-3,\"lineHeight\":14},\"kerning\":["
                          "{\"first\":65,\"second\":66,\"amount\":1}],\"missing\":[]"),
         "JSON offset 173: set 1 (Test12): the character B (66) is not in the atlas's set"},
        {exportJson(name, ",\"metrics\":{\"ascender\":9,\"descender\":-3,\"lineHeight\":14},\"kerning\":["
                          "{\"first\":65,\"second\":86,\"amount\":1},{\"second\":86,\"first\":65,\"amount\":2}],"
                          "\"missing\":[]"),
         "JSON offset 188: set 1 (Test12) kerns A (65) and V (86) twice"},
        {exportJson(name, ",\"metrics\":{\"ascender\":9,\"descender\":-3,\"lineHeight\":14},\"kerning\":[],"
                          "\"missing\":[86,86]"),
         "JSON offset 168: set 1 (Test12) lists the missing character V (86) twice"},
        {exportJson(name, kFacts, "{\"code\":65}"),
         "JSON offset 68: set 1 (Test12) of the atlas holds the character V (86), which the export's set does not"},
        {exportJson(name, kFacts, "{\"code\":65},{\"code\":86},{\"code\":233}"),
         "JSON offset 284: set 1 (Test12) of the export holds the character \xC3\xA9 (233), which the atlas's set "
         "does not"},
        {"{\"sets\":[],\"sets\":[]}", "JSON offset 11: the key \"sets\" again"},
        {"{\"sets\":true}", "JSON offset 8: expected an object, an array, a string or an integer"},
        {"{\"sets\" []}", "JSON offset 8: expected ':'"},
        {"{\"sets\":[01]}", "JSON offset 9: a number with a leading zero"},
        {"{\"sets\":[99999999999999999999]}", "JSON offset 9: an integer beyond 64 bits"},
        {std::string(100, '['), "JSON offset 65: nested deeper than 64"},
    };
    for (const auto& [json, message] : cases) {
        SCOPED_TRACE(json);
        // A fresh atlas for each case, so one case's facts can not carry into the next.
        glyphkiln::Atlas atlas = handMadeAtlas("Test12");
        try {
            glyphkiln::addFontFactsFromJson(atlas, json);
            ADD_FAILURE() << "taken";
        } catch (const glyphkiln::Error& e) {
            // The message must match exactly, offset included.
            EXPECT_EQ(e.message(), message);
        }
        // A refused export leaves the facts unknown: nothing is filled in partway.
        EXPECT_FALSE(atlas.sets[0].facts.known);
    }
}

}  // namespace
