// The pair of output files a run leaves in a folder (configuration
// atlas.txt), and the checks the fault tests make on it: which run's pair is
// on disk, and whether a temporary file was left.
#pragma once

#include <gtest/gtest.h>

#include <string>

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

}  // namespace e2e
