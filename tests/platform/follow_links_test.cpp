// Following the links at an output's name by hand must not let another
// user redirect the write: a link in a sticky folder that everyone may
// write to is followed only when it belongs to the folder's owner or to the
// user writing, at every link of a chain. POSIX only, and needs root to
// plant links as another user.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/staged_file.hpp"
#include "support/run_as.hpp"
#include "support/scratch_dir.hpp"

namespace {

namespace fs = std::filesystem;
using support_test::kNobody;
using support_test::readBytes;
using support_test::runAsUser;
using support_test::ScratchDir;

// Outcomes of a write made in a child process as `user`.
constexpr int kWritten = 0;
constexpr int kRefusedAtOpen = 1;
constexpr int kOtherFailure = 2;

int writeAs(uid_t user, const std::string& name) {
    return runAsUser(user, [&name] {
        try {
            replaceFileContents(name, "new", 3);
            return kWritten;
        } catch (const platform::WriteFailure& failure) {
            return failure.step() == platform::WriteStep::Open && failure.fileName() == name ? kRefusedAtOpen
                                                                                               : kOtherFailure;
        } catch (...) {
            return kOtherFailure;
        }
    });
}

bool hasTemporary(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(".glyphkiln-", 0) == 0) return true;
    }
    return false;
}

class SharedFolderLinks : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "planting a link as another user needs root";
        // Every user reaches the folders below; each has its own owner and
        // mode, and "outside" holds the files links point to.
        fs::permissions(scratch.path(), fs::perms(0755));
        folder("sticky", 01777, 0);
        folder("sticky-of-nobody", 01777, kNobody);
        folder("open", 0777, 0);
        folder("outside", 0777, 0);
    }

    void folder(const std::string& name, mode_t mode, uid_t owner) {
        const std::string path = scratch / name;
        ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
        ASSERT_EQ(::chown(path.c_str(), owner, owner), 0);
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    }

    // A symbolic link at `link` to `pointed`, made by `owner`.
    void plant(uid_t owner, const std::string& pointed, const std::string& link) {
        const std::string path = scratch / link;
        ASSERT_EQ(runAsUser(owner, [&] { return ::symlink(pointed.c_str(), path.c_str()) == 0 ? 0 : 1; }), 0)
            << link;
    }

    ScratchDir scratch;
};

TEST_F(SharedFolderLinks, AnotherUsersLinkInAStickyFolderIsRefusedAtEveryStep) {
    const struct {
        const char* what;
        uid_t linkOwner;
        const char* linkFolder;
        uid_t writer;
        bool chain;  // the link is reached through a link of root's in "open"
        bool followed;
    } cases[] = {
        {"another user's link in a sticky folder", kNobody, "sticky", 0, false, false},
        {"the same, reached through a trusted link", kNobody, "sticky", 0, true, false},
        {"a link of the folder's owner", kNobody, "sticky-of-nobody", 0, false, true},
        {"a link of the user writing", kNobody, "sticky", kNobody, false, true},
        {"the user writing, through a trusted link", kNobody, "sticky", kNobody, true, true},
        {"a folder that is not sticky", kNobody, "open", 0, false, true},
        {"root's link in root's sticky folder", 0, "sticky", 0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string pointed = scratch.write("outside/precious.txt", "precious");
        ASSERT_EQ(::chmod(pointed.c_str(), 0666), 0);
        const std::string link = std::string(c.linkFolder) + "/fontsAtlas.ovx";
        plant(c.linkOwner, pointed, link);
        std::string name = scratch / link;
        if (c.chain) {
            plant(0, name, "open/trusted.ovx");
            name = scratch / "open/trusted.ovx";
        }

        const int outcome = writeAs(c.writer, name);
        EXPECT_EQ(outcome, c.followed ? kWritten : kRefusedAtOpen);
        EXPECT_EQ(readBytes(pointed), c.followed ? "new" : "precious");
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(scratch / link)));
        for (const char* folder : {"sticky", "sticky-of-nobody", "open", "outside"}) {
            EXPECT_FALSE(hasTemporary(scratch.path() / folder)) << folder;
        }
        fs::remove(scratch / link);
        fs::remove(scratch / "open/trusted.ovx");
        fs::remove(pointed);
    }
}

// A dangling link is refused the same way: nothing is created where it
// points.
TEST_F(SharedFolderLinks, AnotherUsersDanglingLinkCreatesNothing) {
    const std::string pointed = scratch / "outside/created.txt";
    plant(kNobody, pointed, "sticky/fonts.ovx");
    EXPECT_EQ(writeAs(0, scratch / "sticky/fonts.ovx"), kRefusedAtOpen);
    EXPECT_FALSE(fs::exists(pointed));
    EXPECT_FALSE(hasTemporary(scratch.path() / "sticky"));
    EXPECT_FALSE(hasTemporary(scratch.path() / "outside"));
}

}  // namespace

#endif  // _WIN32
