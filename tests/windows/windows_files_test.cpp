// Windows only: file names with either separator and a drive, and the
// replacement of a read-only file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <windows.h>

#include "../../reader/path_parts.hpp"
#include "platform/staged_file.hpp"
#include "platform/windows/path_parts.hpp"
#include "support/failure.hpp"
#include "support/scratch_dir.hpp"

namespace {

struct FolderCase {
    std::string path;
    std::string folder;
};

// The staged file's folder and the reader's "beside the descriptor" use
// the same rule.
TEST(WindowsPaths, FolderPartAcceptsBothSeparatorsAndADrive) {
    const FolderCase cases[] = {
        {"C:\\atlas\\fonts.ovx", "C:\\atlas\\"},   {"C:/atlas/fonts.ovx", "C:/atlas/"},
        {"C:\\fonts.d/latin.ovx", "C:\\fonts.d/"}, {"sets\\latin.ovx", "sets\\"},
        {"C:fonts.ovx", "C:"},                     {"fonts.ovx", ""},
        {"\\\\server\\share\\a.ovx", "\\\\server\\share\\"}, {"1:fonts.ovx", ""},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(platform::directoryOf(c.path), c.folder);
        EXPECT_EQ(c.path.substr(0, glyphkiln::detail::folderPartLength(c.path)), c.folder);
    }
}

// A read-only file is not replaced, nothing else is left, and a staged file
// named with backslashes lands in the folder they name.
TEST(WindowsReplacing, ReadOnlyFileIsRefusedAndBackslashNamesWork) {
    const support_test::ScratchDir dir;
    const std::string locked = dir.write("locked.ovx", "old");
    ASSERT_TRUE(::SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY));
    try {
        replaceFileContents(locked, "new", 3);
        ADD_FAILURE() << "a read-only file was replaced";
    } catch (const platform::WriteFailure& failure) {
        EXPECT_EQ(failure.fileName(), locked);
        EXPECT_EQ(failure.step(), platform::WriteStep::PutInPlace);
    }
    ::SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(support_test::readBytes(locked), "old");

    std::filesystem::create_directory(dir.path() / "sets");
    std::string backslashed = dir.path().string() + "\\sets\\latin.ovx";
    for (char& c : backslashed) {
        if (c == '/') c = '\\';
    }
    replaceFileContents(backslashed, "atlas", 5);
    EXPECT_EQ(support_test::readBytes(dir.path() / "sets" / "latin.ovx"), "atlas");
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"locked.ovx", "sets"}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "sets"),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
