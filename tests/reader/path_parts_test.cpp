// Where the folder part of a file name ends, by the rule of the system the
// reader is built for: the reader looks for the image beside the descriptor.
#include "../../reader/path_parts.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FolderCase {
    std::string path;
    std::string folder;
};

TEST(ReaderPaths, FolderPartEndsAfterTheLastSeparator) {
    const FolderCase cases[] = {
#ifdef _WIN32
        // Both separators and a drive, as the staged files take them.
        {"C:\\atlas\\fonts.ovx", "C:\\atlas\\"},   {"C:/atlas/fonts.ovx", "C:/atlas/"},
        {"C:\\fonts.d/latin.ovx", "C:\\fonts.d/"}, {"sets\\latin.ovx", "sets\\"},
        {"C:fonts.ovx", "C:"},                     {"fonts.ovx", ""},
        {"\\\\server\\share\\a.ovx", "\\\\server\\share\\"}, {"1:fonts.ovx", ""},
#else
        // Only "/" separates; a "\" or a "C:" is part of a name.
        {"/srv/atlas/fonts.ovx", "/srv/atlas/"}, {"atlas/fonts.ovx", "atlas/"},
        {"/fonts.ovx", "/"},                     {"fonts.ovx", ""},
        {"sets\\latin.ovx", ""},                {"C:fonts.ovx", ""},
        {"a/b\\c.ovx", "a/"},                   {"atlas/", "atlas/"},
#endif
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.path.substr(0, glyphkiln::detail::folderPartLength(c.path)), c.folder);
    }
}

}  // namespace
