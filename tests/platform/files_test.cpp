// Reading a file whole and telling whether two names are one file.
#include "platform/files.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "support/scratch_dir.hpp"

namespace {

namespace fs = std::filesystem;
using support_test::ScratchDir;

// Takes the first size bytes as a string, so an embedded NUL, as in "a\0b", is compared as well.
std::string asText(const platform::FileBytes& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data.get()), bytes.size);
}

// The 300000-byte file with "end" after it checks that a large file comes back whole, tail
// included. A folder and a missing name must both return false, and their buffers are then not
// compared.
TEST(ReadRegularFile, ReadsRegularFilesWholeAndRefusesEverythingElse) {
    const ScratchDir dir;
    const std::string big(300000, 'x');
    dir.write("empty", "");
    dir.write("small", std::string("a\0b", 3));
    dir.write("big", big + "end");
    fs::create_directory(dir.path() / "folder");
    const struct {
        std::string name;
        bool read;
        std::string bytes;
    } cases[] = {{"empty", true, ""},
                 {"small", true, std::string("a\0b", 3)},
                 {"big", true, big + "end"},
                 {"folder", false, ""},
                 {"missing", false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::FileBytes bytes;
        EXPECT_EQ(platform::readRegularFile(dir / c.name, bytes), c.read);
        if (c.read) {
            EXPECT_EQ(asText(bytes), c.bytes);
        }
    }
}

// The buffer grows past what the file's size promised, keeping what it holds.
TEST(ReadRegularFile, GrowingKeepsTheBytesRead) {
    // The buffer starts empty with capacity 0. After three bytes are filled and size is set, the
    // second call must raise capacity to at least 6 and still hold "abc".
    platform::FileBytes bytes;
    std::size_t capacity = 0;
    platform::growFileBytes(bytes, capacity, 3);
    std::memcpy(bytes.data.get(), "abc", 3);
    bytes.size = 3;
    platform::growFileBytes(bytes, capacity, 4);
    EXPECT_GE(capacity, 6u);
    EXPECT_EQ(asText(bytes), "abc");
}

// sameFile compares the files that names reach, not their spellings. A path through sub/.. and a
// hard link match, while a different file with equal contents does not. A missing name matches
// nothing, not even itself.
TEST(SameFile, NamesOfOneFileThroughOtherSpellingsAndHardLinks) {
    const ScratchDir dir;
    const std::string file = dir.write("a.txt", "x");
    const std::string other = dir.write("b.txt", "x");
    fs::create_hard_link(file, dir.path() / "hard.txt");
    fs::create_directory(dir.path() / "sub");
    EXPECT_TRUE(platform::sameFile(file, (dir.path() / "sub" / ".." / "a.txt").string()));
    EXPECT_TRUE(platform::sameFile(file, dir / "hard.txt"));
    EXPECT_FALSE(platform::sameFile(file, other));
    EXPECT_FALSE(platform::sameFile(file, dir / "missing.txt"));
    EXPECT_FALSE(platform::sameFile(dir / "missing.txt", dir / "missing.txt"));
}

}  // namespace
