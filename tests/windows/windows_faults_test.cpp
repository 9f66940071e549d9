// Windows only: concurrent runs writing the same names. The pair of output
// files on disk is always the pair of one run, and no temporary file is left.
// (Console control events can not be sent here: Wine's GenerateConsoleCtrlEvent
// fails with an invalid handle, with or without a console window.)
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "e2e/output_pair.hpp"
#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"

namespace {

using support_test::RunningProgram;
using support_test::ScratchDir;

using e2e::hasTemporary;
using e2e::kMono;
using e2e::kSans;
using e2e::Pair;
using e2e::pairIn;
using e2e::referencePair;

std::unique_ptr<RunningProgram> startIn(const ScratchDir& dir, const std::string& padding) {
    return std::make_unique<RunningProgram>(GLYPHKILN_BINARY, "glyphkiln", dir.path().string(),
                                            std::vector<std::string>{"atlas.txt", padding});
}

// Two runs writing the same names at once commit one after the other.
TEST(WindowsFaults, ConcurrentRunsLeaveOneRunsPair) {
    const std::string shared = kSans + " 40\n" + kMono + " 30\n";
    const Pair first = referencePair(shared, "0");
    const Pair second = referencePair(shared, "5");
    ASSERT_FALSE(first.image == second.image);
    ASSERT_FALSE(first.descriptor == second.descriptor);
    const ScratchDir dir;
    dir.write("atlas.txt", shared);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        const auto a = startIn(dir, "0");
        const auto b = startIn(dir, "5");
        EXPECT_EQ(a->finish().status, 0);
        EXPECT_EQ(b->finish().status, 0);
        const Pair onDisk = pairIn(dir);
        EXPECT_TRUE(onDisk == first || onDisk == second);
        EXPECT_FALSE(hasTemporary(dir));
    }
}

}  // namespace
