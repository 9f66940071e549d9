// What the inspector writes and what it refuses to write: an output that is
// a file the run reads (by name or through a link), or that another output
// writes too, is refused before anything is printed or written, and a commit
// that fails leaves no trace.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "glyphkiln/atlas_reader.hpp"
#include "inspect/folder_snapshot.hpp"
#include "reader/atlas_fixture.hpp"
#include "platform/write_failure.hpp"
#include "files/run_outputs.hpp"

namespace {

namespace fs = std::filesystem;
using inspect_test::snapshot;

struct RefusalCase {
    bool raw;
    std::vector<std::string> outputArguments;  // relative to the atlas folder
    std::string refused;                       // the output named in the message, relative
    bool image;                                // the descriptor when false
    std::string alsoWrittenAs = {};            // the other output of a clash, relative; none when empty
};

// Refused with the summary or the JSON asked for too: the standard output
// stays empty.
TEST(InspectorOutputs, AnOutputThatIsAnInputOrAnotherOutputIsRefusedBeforeAnythingIsPrintedOrWritten) {
    // The BMFont page's name as the export joins it (with \ on Windows).
    const std::string bmPage = (fs::path("bm") / "atlasAtlas.png").string();
    const std::vector<RefusalCase> cases = {
        {false, {"--png", "atlas.ovx"}, "atlas.ovx", false},
        {false, {"--png", "atlasAtlas.ovx"}, "atlasAtlas.ovx", true},
        {true, {"--png", "atlasAscii.txt"}, "atlasAscii.txt", false},
        {true, {"--png", "atlasAtlas.raw"}, "atlasAtlas.raw", true},
        // Refused with the BMFont export asked for too: its folder is not even made.
        {false, {"--bmfont", "bm", "--boxes", "--png", "atlasAtlas.ovx"}, "atlasAtlas.ovx", true},
        // The viewer page is one of the run's outputs like the others.
        {false, {"--png", "fine.png", "--html", "atlas.ovx"}, "atlas.ovx", false},
        {true, {"--html", "atlasAtlas.raw"}, "atlasAtlas.raw", true},
        {false, {"--json", "--png", "atlas.ovx"}, "atlas.ovx", false},
        // Two outputs of the run in one file.
        {false, {"--json", "--png", "same.png", "--html", "same.png"}, "same.png", false, "same.png"},
        {true, {"--png", bmPage, "--bmfont", "bm"}, bmPage, false, bmPage},
#ifndef _WIN32  // MinGW makes no links
        {false, {"--png", "link.png"}, "link.png", false},
        {false, {"--json", "--png", "hard.png"}, "hard.png", true},
        // The page's own name, in the export folder, a link to the image.
        {false, {"--png", "fine.png", "--bmfont", "pages"}, "pages/atlasAtlas.png", true},
#endif
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.refused + (c.raw ? " (raw)" : " (ovx)"));
        const support_test::ScratchDir dir;
        const std::string descriptor =
            reader_test::buildAtlas(dir, reader_test::kBitmapFont + " 12\n", c.raw);
        const glyphkiln::Atlas atlas = glyphkiln::loadAtlas(descriptor);
#ifndef _WIN32
        if (!c.raw) {  // links to the descriptor and the image
            fs::create_symlink("atlas.ovx", dir.path() / "link.png");
            fs::create_hard_link(dir.path() / "atlasAtlas.ovx", dir.path() / "hard.png");
            fs::create_directory(dir.path() / "pages");
            fs::create_symlink("../atlasAtlas.ovx", dir.path() / "pages/atlasAtlas.png");
        }
#endif
        const inspect_test::Snapshot before = snapshot(dir.path());

        std::vector<std::string> arguments{descriptor};
        for (const std::string& a : c.outputArguments) {
            arguments.push_back(a.rfind("--", 0) == 0 ? a : dir / a);
        }
        const e2e::Result run = reader_test::runInspect(arguments);
        EXPECT_EQ(run.status, 1);
        const std::string input = c.image ? "the atlas image " + atlas.imageFile : "the descriptor " + descriptor;
        const std::string reason = c.alsoWrittenAs.empty() ? "it would replace " + input
                                                           : "the same file is also written as " + (dir / c.alsoWrittenAs);
        EXPECT_EQ(run.err, "glyphkiln-inspect: can not write " + (dir / c.refused) + ": " + reason + "\n");
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(snapshot(dir.path()) == before);
    }
}

// The collector itself: inputs that do not exist yet (a dangling link at an
// output that points at one), two outputs in one file, and the folders a
// failed commit made.
TEST(InspectorOutputs, CollectorRefusesClashesAndAFailedCommitLeavesNoFolderItMade) {
    const support_test::ScratchDir dir;
    std::ostringstream log;

    RunOutputs twice;
    twice.add(dir / "one.png", std::string("1"));
    twice.add(dir / "sub/../one.png", std::string("2"));
    try {
        twice.commit(log);
        ADD_FAILURE() << "two outputs in one file were written";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "can not write " + (dir / "sub/../one.png") +
                                             ": the same file is also written as " + (dir / "one.png"));
    }
    EXPECT_TRUE(snapshot(dir.path()).empty());

#ifndef _WIN32
    RunOutputs dangling;
    dangling.protect(dir / "font.ttf", "the font file font.ttf");
    fs::create_symlink("font.ttf", dir.path() / "out.png");
    dangling.add(dir / "out.png", std::string("png"));
    try {
        dangling.commit(log);
        ADD_FAILURE() << "a dangling link to an input was written through";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "can not write " + (dir / "out.png") + ": it would replace the font file font.ttf");
    }
    EXPECT_FALSE(fs::exists(dir.path() / "font.ttf"));
#endif

    // The second file can not be staged (a folder holds its name): nothing
    // is written, the folders made for the first go again, one that was
    // there stays.
    fs::create_directories(dir.path() / "kept/taken.fnt");
    const inspect_test::Snapshot before = snapshot(dir.path());
    RunOutputs failing;
    failing.addFolder(dir / "made/deeper/");
    failing.addFolder(dir / "kept");
    failing.add(dir / "made/deeper/page.png", std::string("page"));
    failing.add(dir / "kept/taken.fnt", std::string("fnt"));
    EXPECT_THROW(failing.commit(log), platform::WriteFailure);
    EXPECT_TRUE(snapshot(dir.path()) == before);
    EXPECT_EQ(log.str(), "");

    RunOutputs fine;
    fine.addFolder(dir / "made/deeper");
    fine.add(dir / "made/deeper/page.png", std::string("page"), ": the page");
    fine.add(dir / "made/a.fnt", std::string("fnt"));
    fine.commit(log);
    EXPECT_EQ(support_test::readBytes(dir / "made/deeper/page.png"), "page");
    EXPECT_EQ(support_test::readBytes(dir / "made/a.fnt"), "fnt");
    EXPECT_EQ(log.str(), "wrote " + (dir / "made/deeper/page.png") + ": the page\nwrote " + (dir / "made/a.fnt") + "\n");
}

}  // namespace
