// glyphkiln-inspect --bmfont: a page that engines blend (white, coverage
// as alpha), the channel fields that say so, and spacing equal to the
// padding the atlas was made with.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "exports/atlas_padding.hpp"
#include "glyphkiln/atlas_reader.hpp"
#include "reader/atlas_fixture.hpp"

namespace {

// One atlas to build and export: its configuration text, the padding to build it with, and the raw
// flag passed to buildAtlas, which the trace labels raw or ovx.
struct ExportCase {
    std::string config;
    // Kept as text so it compares directly with std::to_string of the recovered padding and
    // splices into the expected spacing field.
    std::string padding;
    bool raw;
};

TEST(BmfontExport, PageIsWhiteWithCoverageAsAlphaAndSpacingIsThePadding) {
    const std::string& sans = reader_test::kOutlineFont;
    // Paddings from 0 to 17 with the raw flag alternating, over atlases of one to three sets.
    const std::vector<ExportCase> cases = {
        {sans + " 14\n" + reader_test::kBitmapFont + " 12\n", "0", false},
        {sans + " 14\n" + reader_test::kBitmapFont + " 12\n", "1", true},
        // One tall glyph opens the first row; the small ones fill in beside and below it.
        {sans + " 48 gj\n" + sans + " 9\n", "3", false},
        {sans + " 20 W\n", "9", true},
        {sans + " 11\n" + sans + " 17\n" + sans + " 23\n", "17", false},
    };
    for (const ExportCase& c : cases) {
        SCOPED_TRACE("padding " + c.padding + (c.raw ? ", raw" : ", ovx") + ": " + c.config);
        // Each case gets its own scratch folder, so one case's atlas and export never meet the
        // next case's.
        const support_test::ScratchDir dir;
        const std::string descriptor = reader_test::buildAtlas(dir, c.config, c.raw, c.padding);
        const glyphkiln::Atlas atlas = glyphkiln::loadAtlas(descriptor);
        // The padding read back from the loaded atlas must be the one asked for, or the spacing
        // check below would compare against the wrong value.
        EXPECT_EQ(std::to_string(atlasPadding(atlas)), c.padding);

        const std::string out = dir / "bmfont";
        const e2e::Result run = reader_test::runInspect({descriptor, "--bmfont", out});
        ASSERT_EQ(run.status, 0) << run.err;

        // The page keeps the stem of the atlas image's file name with a .png extension, and the
        // .fnt files must name that same file.
        const std::string pageName = std::filesystem::path(atlas.imageFile).stem().string() + ".png";
        const reader_test::DecodedPng page = reader_test::decodePng(out + "/" + pageName);
        // Both colour and alpha are required, so each decoded pixel is four bytes, as the 4 * i
        // indexing below assumes.
        ASSERT_TRUE(page.colour && page.alpha);
        ASSERT_EQ(page.width, atlas.image.width);
        ASSERT_EQ(page.height, atlas.image.height);
        std::size_t notWhite = 0, alphaMismatches = 0;
        // The atlas image holds one coverage byte per pixel, so atlas pixel i lines up with bytes
        // 4*i to 4*i+3 of the page.
        for (std::size_t i = 0; i < atlas.image.pixels.size(); ++i) {
            const std::uint8_t* p = &page.pixels[4 * i];
            // Each comparison adds 0 or 1, so one expectation reports how many pixels differ
            // instead of failing once per pixel.
            notWhite += p[0] != 255 || p[1] != 255 || p[2] != 255;
            alphaMismatches += p[3] != atlas.image.pixels[i];
        }
        EXPECT_EQ(notWhite, 0u);
        EXPECT_EQ(alphaMismatches, 0u);

        std::size_t fntFiles = 0;
        for (const auto& entry : std::filesystem::directory_iterator(out)) {
            if (entry.path().extension() != ".fnt") continue;
            ++fntFiles;
            const std::string text = support_test::readBytes(entry.path());
            // The spacing field must end its line and give the padding twice: padding 3 gives "
            // spacing=3,3".
            EXPECT_NE(text.find(" spacing=" + c.padding + "," + c.padding + "\n"), std::string::npos) << text;
            // In the BMFont format, 0 marks a channel as holding the glyph and 4 marks it as set
            // to one, so coverage sits in alpha and the colour channels are full, matching the
            // white page.
            EXPECT_NE(text.find(" packed=0 alphaChnl=0 redChnl=4 greenChnl=4 blueChnl=4\n"), std::string::npos)
                << text;
            // A single page with id 0, whose quoted file name is the page checked above.
            EXPECT_NE(text.find("\npage id=0 file=\"" + pageName + "\"\n"), std::string::npos) << text;
        }
        // Counting the .fnt files keeps an empty folder from passing the loop unchecked; there
        // must be one per glyph set.
        EXPECT_EQ(fntFiles, atlas.sets.size());
    }
}

}  // namespace
