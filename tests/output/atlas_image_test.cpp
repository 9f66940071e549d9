// The atlas image bytes: each bitmap copied to its place, the rest blank.
#include <gtest/gtest.h>

#include "output/atlas_image.hpp"
#include "output/container_format.hpp"
#include "output_fixture.hpp"

namespace output_test {
namespace {

TEST(AtlasImage, CopiesEachBitmapToItsPlaceAndLeavesTheRestBlank) {
    Layout layout;
    sampleLayout(layout);
    Bytes out;
    appendAtlasImage(out, kSampleWidth, kSampleHeight, layout.placements);
    EXPECT_EQ(text(out), sampleImage());
}

TEST(AtlasImage, HeightZeroIsTheSizeFieldsAlone) {
    Layout layout;
    zor::GlyphSet& set = layout.addSet("Tiny Regular8");
    layout.addGlyph(set, ' ', 0, 0, kUnplaced, kUnplaced);
    layout.addGlyph(set, '_', 7, 0, kUnplaced, kUnplaced);  // wide but no rows
    Bytes out;
    appendAtlasImage(out, 64, 0, layout.placements);
    EXPECT_EQ(text(out), le32(64) + le32(0));
}

TEST(AtlasImage, AppendsAfterAContainerHeader) {
    Layout layout;
    sampleLayout(layout);
    Bytes out;
    writeFileHeader(out, kImageFileType);
    appendAtlasImage(out, kSampleWidth, kSampleHeight, layout.placements);
    EXPECT_EQ(text(out), header(1) + sampleImage());
    EXPECT_EQ(out.size(), 36u + kSampleWidth * kSampleHeight);
}

}  // namespace
}  // namespace output_test
