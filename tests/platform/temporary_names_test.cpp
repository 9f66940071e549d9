// Temporary names: one form on every system, a fresh name for each, and
// creating a temporary tries another name only when the name was taken.
#include "platform/temporary_names.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

#include "platform/temporary_registry.hpp"
#include "support/scratch_dir.hpp"

namespace {

using platform::Creation;

TEST(TemporaryNames, FreshNamesOfOneForm) {
    std::set<std::string> seen;
    platform::TemporaryNames names;
    for (int i = 0; i < 1000; ++i) {
        const std::string name = names.next("out/");
        ASSERT_EQ(name.size(), std::string("out/.glyphkiln-").size() + 6) << name;
        EXPECT_EQ(name.rfind("out/.glyphkiln-", 0), 0u) << name;
        for (const char c : name.substr(name.size() - 6)) {
            EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) << name;
        }
        seen.insert(name);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

// Sequences begun at once on two threads (each the first of its thread)
// give different names.
TEST(TemporaryNames, SequencesOfTwoThreadsDiffer) {
    for (int round = 0; round < 20; ++round) {
        std::string first, second;
        std::thread other([&] {
            platform::TemporaryNames names;
            first = names.next("");
        });
        platform::TemporaryNames names;
        second = names.next("");
        other.join();
        EXPECT_NE(first, second);
    }
}

TEST(TemporaryNames, CreatingTriesAnotherNameOnlyWhenTaken) {
    const support_test::ScratchDir dir;
    const std::string folder = dir.path().string() + "/";
    const struct {
        const char* what;
        int takenFirst;        // names reported taken before the outcome below
        Creation outcome;
        int expectedCalls;
        bool made;
    } cases[] = {
        {"created at once", 0, Creation::Created, 1, true},
        {"three names taken first", 3, Creation::Created, 4, true},
        {"a failure other than a taken name", 2, Creation::Failed, 3, false},
        {"every name taken", 1000, Creation::Created, 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int calls = 0;
        std::string last;
        const std::string made = platform::createTemporaryBeside(folder, [&](const std::string& name) {
            last = name;
            if (calls++ < c.takenFirst) return Creation::NameTaken;
            if (c.outcome == Creation::Created) dir.write(name.substr(folder.size()), "x");
            return c.outcome;
        });
        EXPECT_EQ(calls, c.expectedCalls);
        EXPECT_EQ(made, c.made ? last : "");
        if (c.made) {
            // Remembered: what a signal removes.
            platform::removeRememberedTemporaries();
            EXPECT_TRUE(dir.entries().empty());
            platform::forgetTemporary(made);
        }
    }
}

}  // namespace
