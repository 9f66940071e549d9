// The atlas image bytes: each bitmap copied to its place, the rest blank.
#include <gtest/gtest.h>

#include "output/atlas_image.hpp"
#include "output/container_format.hpp"
#include "output_fixture.hpp"

namespace output_test {
namespace {

// The sample layout at the sample size must give exactly the fixture's sample image, which is the
// two size fields followed by every glyph's pixels at its place and blank bytes everywhere else.
TEST(AtlasImage, CopiesEachBitmapToItsPlaceAndLeavesTheRestBlank) {
    Layout layout;
    sampleLayout(layout);
    Bytes out;
    appendAtlasImage(out, layout.table(kSampleWidth, kSampleHeight));
    EXPECT_EQ(text(out), sampleImage());
}

TEST(AtlasImage, AGivenImageIsCopiedAsItIs) {
    // The bytes given, whatever the glyphs would compose.
    Layout layout;
    sampleLayout(layout);
    // One byte per pixel over the whole atlas, all set to one value, so a match shows that the
    // buffer handed in was copied and nothing was composed from the glyphs.
    const std::string given(kSampleWidth * kSampleHeight, '\x7F');
    Bytes out;
    appendAtlasImage(out, layout.table(kSampleWidth, kSampleHeight),
                     reinterpret_cast<const std::uint8_t*>(given.data()));
    // The output is the two le32 size fields followed by the given bytes, unchanged.
    EXPECT_EQ(text(out), le32(kSampleWidth) + le32(kSampleHeight) + given);
}

TEST(AtlasImage, HeightZeroIsTheSizeFieldsAlone) {
    Layout layout;
    zor::GlyphSet& set = layout.addSet("Tiny Regular8");
    layout.addGlyph(set, ' ', 0, 0, kUnplaced, kUnplaced);
    layout.addGlyph(set, '_', 7, 0, kUnplaced, kUnplaced);  // wide but no rows
    Bytes out;
    appendAtlasImage(out, layout.table(64, 0));
    // Zero rows means zero pixel bytes, so only the two size fields remain even though the width
    // is 64 and one glyph is 7 wide.
    EXPECT_EQ(text(out), le32(64) + le32(0));
}

TEST(AtlasImage, AppendsAfterAContainerHeader) {
    Layout layout;
    sampleLayout(layout);
    Bytes out;
    writeFileHeader(out, kImageFileType);
    appendAtlasImage(out, layout.table(kSampleWidth, kSampleHeight));
    EXPECT_EQ(text(out), header(1) + sampleImage());
    // 36 bytes is the 28-byte container header plus the 8 bytes of the two size fields, which come
    // before the width times height pixel bytes.
    EXPECT_EQ(out.size(), 36u + kSampleWidth * kSampleHeight);
}

}  // namespace
}  // namespace output_test
