// Staged files and their replacement. Replacing an existing output file
// must behave exactly like a rename over it, whichever way the file system
// is asked to do it: the new bytes under the name, nothing left beside it,
// and other names of the old file alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/staged_file.hpp"
#include "support/failure.hpp"
#include "support/scratch_dir.hpp"

namespace {

namespace fs = std::filesystem;
using support_test::readBytes;
using support_test::ScratchDir;

std::size_t entriesIn(const fs::path& dir) {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        (void)entry;
        ++count;
    }
    return count;
}

TEST(ReplaceExisting, RegularFileGetsTheNewBytesAndNothingIsLeft) {
    const ScratchDir dir;
    const std::string target = dir.write("atlas.raw", std::string(100000, 'o'));
    for (const std::string bytes : {"new", "", "newer and longer"}) {
        replaceFileContents(target, bytes.data(), bytes.size());
        EXPECT_EQ(readBytes(target), bytes);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
        EXPECT_EQ(entriesIn(dir.path()), 1u);
    }
}

TEST(ReplaceExisting, OtherNamesOfTheOldFileKeepItsBytes) {
    const ScratchDir dir;
    const std::string target = dir.write("atlas.raw", "old");
    const std::string other = (dir.path() / "kept.raw").string();
    fs::create_hard_link(target, other);
    replaceFileContents(target, "new", 3);
    EXPECT_EQ(readBytes(target), "new");
    EXPECT_EQ(readBytes(other), "old");
    EXPECT_EQ(entriesIn(dir.path()), 2u);
}

#ifndef _WIN32  // MinGW's std::filesystem can not make symbolic links (Windows needs a privilege for them)
// A symbolic link at the name stays and the file it points to is replaced,
// or created when the link dangles; relative links resolve from the link's
// folder, through chains of links.
TEST(ReplaceExisting, SymbolicLinkStaysAndItsFileIsReplaced) {
    const struct {
        const char* what;
        bool pointedExists;
        bool chain;
    } cases[] = {{"link to a file", true, false},
                 {"dangling link", false, false},
                 {"link to a link to a file", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ScratchDir dir;
        fs::create_directory(dir.path() / "real");
        const fs::path pointed = dir.path() / "real" / "atlas.raw";
        if (c.pointedExists) dir.write("real/atlas.raw", "old");
        const std::string target = (dir.path() / "atlas.raw").string();
        if (c.chain) {
            fs::create_symlink("real/atlas.raw", dir.path() / "middle.raw");
            fs::create_symlink("middle.raw", target);
        } else {
            fs::create_symlink("real/atlas.raw", target);
        }
        replaceFileContents(target, "new", 3);
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(target)));
        EXPECT_EQ(readBytes(pointed.string()), "new");
        EXPECT_EQ(entriesIn(dir.path() / "real"), 1u);  // no temporary left beside it
        EXPECT_EQ(entriesIn(dir.path()), c.chain ? 3u : 2u);
    }
}

// A chain of links is followed as far as opening the name would follow it
// (40 links); one link more, or a loop, is refused before anything is
// written, and nothing at the end of the chain changes.
TEST(ReplaceExisting, ChainOfLinksIsFollowedAsFarAsOpeningWould) {
    const struct {
        const char* what;
        int links;  // the name, then links leading on to "file"; 0 for a loop of two
        bool written;
    } cases[] = {{"40 links", 40, true}, {"41 links", 41, false}, {"a loop of two links", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ScratchDir dir;
        dir.write("file", "old");
        const std::string name = (dir.path() / "link0").string();
        if (c.links == 0) {
            fs::create_symlink("link1", name);
            fs::create_symlink("link0", dir.path() / "link1");
        } else {
            for (int i = 0; i < c.links; ++i) {
                const std::string next = i + 1 < c.links ? "link" + std::to_string(i + 1) : "file";
                fs::create_symlink(next, dir.path() / ("link" + std::to_string(i)));
            }
        }
        try {
            replaceFileContents(name, "new", 3);
            EXPECT_TRUE(c.written);
        } catch (const platform::WriteFailure& failure) {
            EXPECT_FALSE(c.written);
            EXPECT_EQ(failure.step(), platform::WriteStep::Open);
        }
        EXPECT_EQ(readBytes(dir / "file"), c.written ? "new" : "old");
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(name)));
        EXPECT_EQ(entriesIn(dir.path()), static_cast<std::size_t>(c.links == 0 ? 3 : c.links + 1));
    }
}
#endif

}  // namespace

namespace {

// When the second of two files can not be renamed into place, the first gets
// its previous content back (or goes again when it is new): a refused
// commit changes no file, and leaves no temporary behind.
TEST(CommitTogether, FailedSecondRenamePutsTheFirstBack) {
    for (const bool firstExisted : {true, false}) {
        SCOPED_TRACE(firstExisted);
        const ScratchDir dir;
        const std::string image = (dir.path() / "fontsAtlas.ovx").string();
        const std::string descriptor = (dir.path() / "fonts.ovx").string();
        if (firstExisted) dir.write("fontsAtlas.ovx", "old image");
        try {
            StagedFile first(image, "new image", 9);
            StagedFile second(descriptor, "new descriptor", 14);
            // The descriptor's place is taken by a folder after staging, so
            // only its rename fails.
            fs::create_directory(descriptor);
            dir.write("fonts.ovx/inside", "x");
            commitTogether({&first, &second});
            ADD_FAILURE() << "the commit succeeded";
        } catch (const platform::WriteFailure& failure) {
            EXPECT_EQ(failure.fileName(), descriptor);
            EXPECT_EQ(failure.step(), platform::WriteStep::PutInPlace);
        }
        if (firstExisted) {
            EXPECT_EQ(readBytes(image), "old image");
        } else {
            EXPECT_FALSE(fs::exists(image));
        }
        EXPECT_EQ(entriesIn(dir.path()), firstExisted ? 2u : 1u);
    }
}

// Relative names land in the working directory; empty contents make an
// empty file.
TEST(ReplaceFileContents, WritesEmptyAndRelativeFiles) {
    const ScratchDir dir;
    struct WorkingDirectory {
        const std::filesystem::path saved = std::filesystem::current_path();
        ~WorkingDirectory() { std::filesystem::current_path(saved); }
    } restore;
    std::filesystem::current_path(dir.path());
    replaceFileContents("plain", "", 0);
    replaceFileContents("plain2", "abc", 3);
    EXPECT_EQ(readBytes(dir / "plain"), "");
    EXPECT_EQ(readBytes(dir / "plain2"), "abc");
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"plain", "plain2"}));
}

}  // namespace
