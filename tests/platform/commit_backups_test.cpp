// The way back of a commit of several files: made for every replaced file
// before the first rename, by a hard link or, where the system refuses
// one, a copy; when neither can be made, nothing is replaced. The cases
// where link(2) is refused are made with another user's old outputs in a
// folder everyone may write to, where fs.protected_hardlinks refuses the
// link: POSIX, and root to run as another user.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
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

// Outcomes of a commit made in a child process.
constexpr int kCommitted = 0;
constexpr int kRefusedAtOpen = 1;
constexpr int kFailedAtPutInPlace = 2;
constexpr int kOtherFailure = 3;

bool hardLinksProtected() {
    std::ifstream setting("/proc/sys/fs/protected_hardlinks");
    int value = 0;
    return setting >> value && value == 1;
}

// Commits the image and the descriptor as `user`; with `descriptorTaken`,
// a folder takes the descriptor's place after staging, so that only the
// second rename fails.
int commitAs(uid_t user, const std::string& image, const std::string& descriptor, bool descriptorTaken) {
    return runAsUser(user, [&] {
        try {
            StagedFile first(image, "new image", 9);
            StagedFile second(descriptor, "new descriptor", 14);
            if (descriptorTaken) {
                fs::remove(descriptor);
                fs::create_directory(descriptor);
            }
            commitTogether({&first, &second});
            return kCommitted;
        } catch (const platform::WriteFailure& failure) {
            if (failure.step() == platform::WriteStep::Open && failure.fileName() == image) return kRefusedAtOpen;
            if (failure.step() == platform::WriteStep::PutInPlace && failure.fileName() == descriptor) {
                return kFailedAtPutInPlace;
            }
            return kOtherFailure;
        } catch (...) {
            return kOtherFailure;
        }
    });
}

TEST(CommitBackups, WhereAHardLinkIsRefusedACopyOrNothingIsTheWayBack) {
    if (::geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
    if (!hardLinksProtected()) GTEST_SKIP() << "fs.protected_hardlinks is off: link(2) would not be refused";
    const struct {
        const char* what;
        mode_t imageMode;      // of root's old image
        bool descriptorTaken;  // the second rename fails
        int outcome;
        const char* image;  // what the image holds afterwards
    } cases[] = {
        // Readable: copied aside, and put back when the second rename fails.
        {"copy, second rename fails", 0644, true, kFailedAtPutInPlace, "old image"},
        {"copy, commit succeeds", 0644, false, kCommitted, "new image"},
        // Neither linked nor readable: refused before anything is replaced.
        {"no way back", 0600, false, kRefusedAtOpen, "old image"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ScratchDir dir;
        ::chmod(dir.path().c_str(), 0777);
        const std::string image = dir.write("fontsAtlas.ovx", "old image");
        const std::string descriptor = dir.write("fonts.ovx", "old descriptor");
        ::chmod(image.c_str(), c.imageMode);
        ::chmod(descriptor.c_str(), 0666);  // nobody may replace it, and the test may remove it as nobody

        EXPECT_EQ(commitAs(kNobody, image, descriptor, c.descriptorTaken), c.outcome);
        EXPECT_EQ(readBytes(image), c.image);
        struct stat status {};
        ASSERT_EQ(::stat(image.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, c.imageMode);  // a copy put back keeps the permission bits
        if (c.outcome == kRefusedAtOpen) {
            EXPECT_EQ(readBytes(descriptor), "old descriptor");
        } else if (c.outcome == kCommitted) {
            EXPECT_EQ(readBytes(descriptor), "new descriptor");
        }
        std::set<std::string> expected = {"fontsAtlas.ovx", "fonts.ovx"};
        EXPECT_EQ(dir.entries(), expected);  // no temporary, no backup left
    }
}

}  // namespace

#endif  // _WIN32
