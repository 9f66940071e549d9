// The bytes of the ovx container files for hand-built layouts: the header
// and the descriptor.
#include <gtest/gtest.h>

#include "output/container_format.hpp"
#include "output_fixture.hpp"

namespace output_test {
namespace {

// Both file types give a 28-byte header; the fixture's header(type) holds the expected bytes.
TEST(ContainerHeader, IsSignatureVersionAndFileType) {
    for (const std::uint32_t type : {kImageFileType, kDescriptorFileType}) {
        Bytes out;
        writeFileHeader(out, type);
        ASSERT_EQ(out.size(), 28u);
        EXPECT_EQ(text(out), header(type));
    }
    EXPECT_EQ(kImageFileType, 1u);
    EXPECT_EQ(kDescriptorFileType, 17u);
}

TEST(ContainerDescriptor, WritesSetsAndRecordsInGroupedOrder) {
    Layout layout;
    const Bytes out = encodeContainerDescriptor(checkedSample(layout, false), "fontsAtlas.ovx");
    // 28 header bytes, a 128-byte image name field and a one-byte set count make 157. Each set
    // adds 129 bytes (a 128-byte name field and a glyph count), and each glyph adds a 15-byte
    // record. The sample has two sets and four glyphs.
    EXPECT_EQ(out.size(), 157u + 2 * 129 + 4 * 15);
    EXPECT_EQ(text(out), sampleDescriptor("fontsAtlas.ovx"));
}

TEST(ContainerDescriptor, NegativeMetricsAreTwosComplement) {
    Layout layout;
    const Bytes out = encodeContainerDescriptor(checkedSample(layout, false), "fontsAtlas.ovx");
    // g is the second record of the first set; its left (-5) is at offset 9.
    const std::size_t g = 157 + 129 + 15;
    ASSERT_EQ(out[g], 'g');
    // -5 as a 16-bit little-endian two's complement value is the bytes FB FF.
    EXPECT_EQ(out[g + 9], 0xFB);
    EXPECT_EQ(out[g + 10], 0xFF);
}

TEST(ContainerDescriptor, ImageNameFieldKeepsDirectories) {
    const Bytes out = encodeContainerDescriptor({}, "out/fontsAtlas.ovx");
    EXPECT_EQ(text(out), header(17) + nameField("out/fontsAtlas.ovx") + std::string(1, '\0'));
}

TEST(ContainerDescriptor, NameOf127BytesKeepsItsTerminator) {
    const std::string name(127, 'n');
    DescriptorSet set;
    set.name = name;
    const Bytes out = encodeContainerDescriptor({set}, std::string(127, 'i'));
    // A 127-byte name fills all but one byte of its 128-byte field, which keeps the terminator.
    // The final zero is the set's glyph count, because the set has no glyphs.
    EXPECT_EQ(text(out), header(17) + std::string(127, 'i') + '\0' + "\x01" + name + '\0' + '\0');
}

}  // namespace
}  // namespace output_test
