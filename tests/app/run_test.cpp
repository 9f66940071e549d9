/*
 * Checks baseNameOf, then runs runGlyphkiln end to end. Each run writes into a string stream
 * through a Console, so the expected text holds the escape sequences sent on a terminal, or plain
 * text without one. The returned status is checked alongside the output.
 */
#include "app/run.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_dir.hpp"
#include "support/usage_text.hpp"

namespace {

struct BaseNameCase {
    std::string configFile;
    std::string baseName;
};

class BaseName : public ::testing::TestWithParam<BaseNameCase> {};

TEST_P(BaseName, CutsBeforeTheLastDot) {
    EXPECT_EQ(baseNameOf(GetParam().configFile), GetParam().baseName);
}

// Only the last dot in the whole path counts, even when it sits in a directory name, and a
// trailing dot is simply dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, BaseName,
    ::testing::Values(BaseNameCase{"fonts/latin.txt", "fonts/latin"},
                      BaseNameCase{"fonts/set.old/latin", "fonts/set"},
                      BaseNameCase{"latin", "latin"}, BaseNameCase{"latin.cfg.txt", "latin.cfg"},
                      BaseNameCase{"/tmp/x/latin.", "/tmp/x/latin"}));

// Runs the program on a string stream; `terminal` chooses between coloured and plain output, and
// `status` receives runGlyphkiln's return value.
std::string runOn(const std::vector<std::string>& arguments, bool terminal, int& status) {
    std::ostringstream out;
    console::Console console(out, terminal);
    status = runGlyphkiln(arguments, console);
    return out.str();
}

// The usage text with the colour change before each of its coloured parts.
std::string colouredUsage() {
    using namespace support_test;
    return "\x1b[93;49m" + kUsageLine + "\x1b[96;49m" + kUsageWhere + "\x1b[93;49m" + kUsageExample +
           "\x1b[96;49m" + kUsageExplanation;
}

// Every terminal run starts with this banner and ends with "\x1b[0m\x1b[23;0t", as each expected
// output below shows.
const std::string kColouredBanner = "\x1b[22;0t\x1b]0;Glyphkiln v1.0\x07\x1b[97;49m\nGlyphkiln v1.0\n\n";

TEST(Run, UsageFailureOnATerminalIsColouredRowByRow) {
    int status = -1;
    const std::string out = runOn({}, true, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, kColouredBanner + "\x1b[97;101mInvalid usage.\n\n" + colouredUsage() + "\x1b[0m\x1b[23;0t");
}

// --help and --version answer only as the single argument; near misses and
// extra arguments take the usual paths.
TEST(Run, HelpAndVersionOnATerminal) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string out;
    };
    const std::string usageError =
        kColouredBanner + "\x1b[97;101mInvalid usage.\n\n" + colouredUsage() + "\x1b[0m\x1b[23;0t";
    const std::vector<Case> cases = {
        {{"--help"}, 0, kColouredBanner + colouredUsage() + support_test::kCharacterNote + "\x1b[0m\x1b[23;0t"},
        {{"--version"}, 0, kColouredBanner + "\x1b[0m\x1b[23;0t"},
        {{"-h"}, 1, usageError},
        {{"--HELP"}, 1, usageError},
        {{"--version "}, 1, usageError},
        {{"--help", "--version", "raw", "x"}, 1, usageError},
    };
    for (const Case& c : cases) {
        int status = -1;
        EXPECT_EQ(runOn(c.arguments, true, status), c.out) << c.arguments[0];
        EXPECT_EQ(status, c.status) << c.arguments[0];
    }
}

TEST(Run, OtherFailureOnATerminalHasNoUsageText) {
    const support_test::ScratchDir dir;
    const std::string config = dir.write("fonts.txt", "a.ttf 12\n");
    int status = -1;
    const std::string out = runOn({config, "abc"}, true, status);
    EXPECT_EQ(status, 1);
    // The second argument is not a number, so the conversion's own message is shown, with no usage
    // text after it.
    EXPECT_EQ(out, kColouredBanner + "\x1b[97;101minvalid stoul argument\n\n\x1b[0m\x1b[23;0t");
}

TEST(Run, ConfigurationIsReadBeforeThePaddingIsConverted) {
    const support_test::ScratchDir dir;
    int status = -1;
    const std::string missing = (dir.path() / "none.txt").string();
    // The file is missing and "abc" is no number. Only the file's error appears, so the
    // configuration is read before the padding is converted; without a terminal no escape
    // sequences are written.
    EXPECT_EQ(runOn({missing, "abc", "raw"}, false, status),
              "\nGlyphkiln v1.0\n\nFile [" + missing +
                  "] zor::TextFileReader::TextFileReader can not open file for reading\n\n");
    EXPECT_EQ(status, 1);
}

}  // namespace
