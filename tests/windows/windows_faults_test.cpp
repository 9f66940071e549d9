// Windows only: concurrent runs writing the same names. The pair of output
// files on disk is always the pair of one run, and no temporary file is left.
// (Ctrl-C is checked from outside, by scripts/check-wine-ctrl-c: Wine's
// GenerateConsoleCtrlEvent fails here, with or without a console window.)
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

#include "e2e/output_pair.hpp"
#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"

namespace {

using support_test::RunningProgram;
using support_test::ScratchDir;

std::unique_ptr<RunningProgram> startIn(const ScratchDir& dir, const std::string& padding) {
    return std::make_unique<RunningProgram>(GLYPHKILN_BINARY, "glyphkiln", dir.path().string(),
                                            std::vector<std::string>{"atlas.txt", padding});
}

// Two runs writing the same names at once commit one after the other.
TEST(WindowsFaults, ConcurrentRunsLeaveOneRunsPair) {
    e2e::checkConcurrentRuns([](const ScratchDir& dir) {
        const auto a = startIn(dir, "0");
        const auto b = startIn(dir, "5");
        const int first = a->finish().status;
        return std::make_pair(first, b->finish().status);
    });
}

}  // namespace
