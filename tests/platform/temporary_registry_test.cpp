// The temporaries a signal must remove: any number of them, remembered
// until forgotten.
#include "platform/temporary_registry.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <string>
#include <vector>

#ifndef _WIN32
#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/signals.hpp"
#endif

#include "platform/staged_file.hpp"
#include "support/scratch_dir.hpp"

namespace {

using support_test::ScratchDir;

// Far more than a run of glyphkiln stages: an export of 255 sets, each
// file with a backup while it is committed.
constexpr int kMany = 600;

TEST(TemporaryRegistry, RemovesEveryRememberedFileAndNoForgottenOne) {
    const ScratchDir dir;
    std::vector<std::string> names;
    for (int i = 0; i < kMany; ++i) {
        names.push_back(dir.write(".glyphkiln-" + std::to_string(i), "x"));
        platform::rememberTemporary(names.back());
    }
    for (int i = 0; i < kMany; i += 3) platform::forgetTemporary(names[i]);
    platform::removeRememberedTemporaries();
    for (int i = 0; i < kMany; ++i) {
        EXPECT_EQ(std::filesystem::exists(names[i]), i % 3 == 0) << names[i];
    }
    for (const std::string& name : names) platform::forgetTemporary(name);
    platform::removeRememberedTemporaries();
    EXPECT_EQ(dir.entries().size(), static_cast<std::size_t>((kMany + 2) / 3));
}

// Threads that remember and forget at once while the list is walked (as a
// signal's handler on another thread walks it): each change is whole, and
// the walk removes exactly the files remembered at its time.
TEST(TemporaryRegistry, ThreadsChangeTheListWhileItIsWalked) {
    const ScratchDir dir;
    std::atomic<bool> done{false};
    std::thread walker([&] {
        while (!done.load()) platform::removeRememberedTemporaries();
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            // Names of no file: the walk meanwhile removes nothing.
            for (int i = 0; i < 2000; ++i) {
                const std::string name = dir / ("none-" + std::to_string(t) + "-" + std::to_string(i % 7));
                platform::rememberTemporary(name);
                if (i % 3 != 0) platform::forgetTemporary(name);
            }
            for (int i = 0; i < 7; ++i) platform::forgetTemporary(dir / ("none-" + std::to_string(t) + "-" + std::to_string(i)));
        });
    }
    for (std::thread& thread : threads) thread.join();
    done.store(true);
    walker.join();

    dir.write(".glyphkiln-kept", "x");
    const std::string gone = dir.write(".glyphkiln-gone", "x");
    platform::rememberTemporary(gone);
    platform::removeRememberedTemporaries();
    platform::forgetTemporary(gone);
    EXPECT_EQ(dir.entries(), std::set<std::string>{".glyphkiln-kept"});
}

#ifndef _WIN32  // signals; on Windows the control events are checked under Wine (scripts/check-wine-ctrl-c)
// A run that ends by a signal while it holds many staged files leaves none
// of their temporaries.
TEST(TemporaryRegistry, SignalRemovesEveryStagedTemporary) {
    const ScratchDir dir;
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        platform::installSignalHandling();
        std::vector<std::unique_ptr<StagedFile>> staged;
        for (int i = 0; i < kMany; ++i) {
            staged.push_back(std::make_unique<StagedFile>(dir / ("page" + std::to_string(i) + ".fnt"), "x", 1));
        }
        std::raise(SIGTERM);
        ::_exit(0);  // not reached: the signal ends the process
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    EXPECT_TRUE(dir.entries().empty()) << dir.entries().size() << " files left, " << *dir.entries().begin();
}
#endif

}  // namespace
