// The pair of output files a run leaves in a folder (configuration
// atlas.txt), and the checks the fault tests make on it: which run's pair is
// on disk, and whether a temporary file was left.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "e2e/run_binary.hpp"
#include "support/scratch_dir.hpp"

namespace e2e {

const std::string kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

struct Pair {
    std::string image, descriptor;
    bool operator==(const Pair& other) const {
        return image == other.image && descriptor == other.descriptor;
    }
};

inline Pair pairIn(const support_test::ScratchDir& dir) {
    return {support_test::readBytes(dir / "atlasAtlas.ovx"), support_test::readBytes(dir / "atlas.ovx")};
}

inline bool hasTemporary(const support_test::ScratchDir& dir) {
    for (const std::string& name : dir.entries()) {
        if (name.rfind(".glyphkiln-", 0) == 0) return true;
    }
    return false;
}

// The pair a run of `configuration` with `padding` writes, made in a
// folder of its own.
inline Pair referencePair(const std::string& configuration, const std::string& padding) {
    const support_test::ScratchDir dir;
    dir.write("atlas.txt", configuration);
    const Result result = runGlyphkiln(dir.path().string(), {"atlas.txt", padding});
    EXPECT_EQ(result.status, 0) << result.out;
    return pairIn(dir);
}

// Two runs writing the same names at once, 30 times over: `runBoth` starts
// glyphkiln on atlas.txt in the folder with paddings 0 and 5 at once and
// returns their exit statuses. Both succeed, and the pair on disk is always
// the whole pair of one of them, with no temporary left.
inline void checkConcurrentRuns(
    const std::function<std::pair<int, int>(const support_test::ScratchDir&)>& runBoth) {
    const std::string shared = kSans + " 40\n" + kMono + " 30\n";
    const Pair first = referencePair(shared, "0");
    const Pair second = referencePair(shared, "5");
    ASSERT_FALSE(first.image == second.image);
    ASSERT_FALSE(first.descriptor == second.descriptor);
    const support_test::ScratchDir dir;
    dir.write("atlas.txt", shared);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        const std::pair<int, int> statuses = runBoth(dir);
        EXPECT_EQ(statuses.first, 0);
        EXPECT_EQ(statuses.second, 0);
        const Pair onDisk = pairIn(dir);
        EXPECT_TRUE(onDisk == first || onDisk == second);
        EXPECT_FALSE(hasTemporary(dir));
    }
}

}  // namespace e2e
