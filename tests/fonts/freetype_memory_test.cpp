// The memory functions FreeType allocates through: each library instance
// with its own, so that several run at once on different threads, and the
// run ended, not crashed, when neither the system nor the reserve can give
// a block.
#include "fonts/freetype_memory.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fonts/font_fixtures.hpp"

namespace {

std::vector<unsigned char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every printable ASCII glyph of `path` at a few sizes, rendered through a
// library of its own: metrics and pixels, folded into one number (FNV-1a).
std::uint64_t renderedDigest(const std::string& path) {
    const std::vector<unsigned char> bytes = fileBytes(path);
    NotedMemory memory([] {});
    const FreeTypeLibraryHandle library = newFreeTypeLibrary(memory);
    if (!library) throw std::runtime_error("FreeType does not start");
    FT_Face raw = nullptr;
    const FT_Error error =
        FT_New_Memory_Face(library.get(), bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &raw);
    const FreeTypeFaceHandle face(error == 0 ? raw : nullptr);
    throwIfAllocationFailed(&memory.functions);
    if (error != 0) throw std::runtime_error("can not open " + path);

    std::uint64_t digest = 14695981039346656037ull;
    const auto add = [&digest](std::int64_t value) {
        digest = (digest ^ static_cast<std::uint64_t>(value)) * 1099511628211ull;
    };
    for (const FT_UInt size : {9u, 16u, 40u}) {
        EXPECT_EQ(FT_Set_Pixel_Sizes(face.get(), 0, size), 0);
        for (FT_ULong c = 32; c < 127; ++c) {
            EXPECT_EQ(FT_Load_Char(face.get(), c, FT_LOAD_RENDER), 0);
            throwIfAllocationFailed(face->memory);
            const FT_GlyphSlot slot = face->glyph;
            for (const std::int64_t v : {std::int64_t{slot->bitmap_left}, std::int64_t{slot->bitmap_top},
                                         std::int64_t{slot->advance.x}, std::int64_t{slot->bitmap.width},
                                         std::int64_t{slot->bitmap.rows}}) {
                add(v);
            }
            for (unsigned row = 0; row < slot->bitmap.rows; ++row) {
                const unsigned char* line = slot->bitmap.buffer + static_cast<std::ptrdiff_t>(row) * slot->bitmap.pitch;
                for (unsigned x = 0; x < slot->bitmap.width; ++x) add(line[x]);
            }
        }
    }
    EXPECT_EQ(memory.failedAllocations, 0u);
    EXPECT_EQ(memory.reserveUsed, 0u);
    return digest;
}

TEST(FreeTypeMemory, LibrariesOnTwoThreadsAtOnceRenderAsEachDoesAlone) {
    const std::string sans = fixtures::dejavu("DejaVuSans.ttf");
    const std::string serif = fixtures::dejavu("DejaVuSerif.ttf");
    const std::uint64_t sansAlone = renderedDigest(sans);
    const std::uint64_t serifAlone = renderedDigest(serif);
    ASSERT_NE(sansAlone, serifAlone);

    std::uint64_t sansTogether = 0;
    std::uint64_t serifTogether = 0;
    std::thread other([&] { serifTogether = renderedDigest(serif); });
    sansTogether = renderedDigest(sans);
    other.join();
    EXPECT_EQ(sansTogether, sansAlone);
    EXPECT_EQ(serifTogether, serifAlone);
}

// A block the system refuses and the reserve can not hold: the run ends with
// the program's report and status 1 instead of FreeType meeting a refusal.
TEST(FreeTypeMemoryDeathTest, ABlockNeitherTheSystemNorTheReserveGivesEndsTheRun) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reports a request this large instead of refusing it";
#endif
    // FreeType's sizes are longs; where a long can not name a size the system
    // refuses (32-bit long), there is no such block to ask for.
    constexpr long tooLarge = std::numeric_limits<long>::max();
    if (static_cast<unsigned long long>(tooLarge) < (1ull << 62)) GTEST_SKIP() << "long is too narrow";
    NotedMemory memory([] { std::cerr << "out of memory, reported\n"; });
    const FreeTypeLibraryHandle library = newFreeTypeLibrary(memory);
    ASSERT_TRUE(library);
    EXPECT_EXIT((void)memory.functions.alloc(&memory.functions, tooLarge), testing::ExitedWithCode(1),
                "out of memory, reported");
}

}  // namespace
