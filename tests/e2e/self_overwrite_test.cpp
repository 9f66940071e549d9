// A run never writes over its own input: when an output file would replace
// the configuration file or a font file it reads (by name, or through a
// symbolic or hard link), the run is refused before anything is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/run_binary.hpp"
#include "support/scratch_dir.hpp"

namespace {

namespace fs = std::filesystem;
using support_test::readBytes;
using support_test::ScratchDir;

const std::string kFont = GLYPHKILN_TEST_DATA "/hostile/fixtures/tiny.ttf";

struct Case {
    const char* what;
    std::string config;                 // the configuration's name, as given
    std::string lines;                  // its text
    std::vector<std::string> fonts;     // copies of the fixture font to make
    std::vector<std::pair<std::string, std::string>> symlinks;   // name, pointing to
    std::vector<std::pair<std::string, std::string>> hardLinks;  // name, file linked
    bool raw;
    std::string message;
};

std::map<std::string, std::string> everyFile(const ScratchDir& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        files[name] = fs::is_symlink(entry.symlink_status())
                          ? "-> " + fs::read_symlink(entry.path()).string()
                          : readBytes(entry.path());
    }
    return files;
}

TEST(SelfOverwrite, RefusedBeforeAnythingIsWritten) {
    const std::vector<Case> cases = {
        {"descriptor named like the configuration", "fonts.ovx", "f.ttf 12\n", {"f.ttf"}, {}, {},
         false, "can not create fonts.ovx file because it would replace the configuration file"},
        {"configuration named like the image", "fontsAtlas.ovx", "f.ttf 12\n", {"f.ttf"}, {}, {},
         false, "can not create fontsAtlas.ovx file because it would replace the configuration file"},
#ifndef _WIN32  // MinGW's std::filesystem can not make symbolic links (Windows needs a privilege for them)
        {"glyph text through a symbolic link to the configuration", "atlas.txt", "f.ttf 12\n",
         {"f.ttf"}, {{"atlasAscii.txt", "atlas.txt"}}, {}, true,
         "can not create atlasAscii.txt file because it would replace the configuration file"},
#endif
        {"font named like the raw image", "atlas.txt", "f.ttf 12\natlasAtlas.raw 14\n",
         {"f.ttf", "atlasAtlas.raw"}, {}, {}, true,
         "can not create atlasAtlas.raw file because it would replace the font file atlasAtlas.raw"},
        {"font named like the descriptor", "atlas.txt", "atlas.ovx 12\n", {"atlas.ovx"}, {}, {},
         false, "can not create atlas.ovx file because it would replace the font file atlas.ovx"},
        {"image hard-linked to a font, the first line naming it", "atlas.txt",
         "g.ttf 10\n./f.ttf 12\nf.ttf 14\n", {"f.ttf", "g.ttf"}, {}, {{"atlasAtlas.ovx", "f.ttf"}},
         false, "can not create atlasAtlas.ovx file because it would replace the font file ./f.ttf"},
    };
    const std::string font = readBytes(kFont);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScratchDir dir;
        dir.write(c.config, c.lines);
        for (const std::string& name : c.fonts) dir.write(name, font);
        for (const auto& link : c.symlinks) fs::create_symlink(link.second, dir.path() / link.first);
        for (const auto& link : c.hardLinks) {
            fs::create_hard_link(dir.path() / link.second, dir.path() / link.first);
        }
        const auto before = everyFile(dir);
        std::vector<std::string> arguments{c.config, "1"};
        if (c.raw) arguments.push_back("raw");
        const e2e::Result result = e2e::runGlyphkiln(dir.path().string(), arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.out.find("\n" + c.message + "\n\n"), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find("Saving "), std::string::npos) << result.out;
        EXPECT_EQ(everyFile(dir), before);
    }
}

// An output that does not exist yet replaces nothing, and outputs that are
// only similar in name to an input are written as usual.
TEST(SelfOverwrite, OutputsThatReplaceNoInputAreWritten) {
    const ScratchDir dir;
    dir.write("atlas.txt", "atlas.ttf 12\n");
    dir.write("atlas.ttf", readBytes(kFont));
#ifndef _WIN32  // MinGW's std::filesystem can not make symbolic links (Windows needs a privilege for them)
    fs::create_symlink("missing/atlas.ovx", dir.path() / "atlas.ovx");  // dangling: replaces nothing
    fs::create_directory(dir.path() / "missing");
#endif
    const e2e::Result result = e2e::runGlyphkiln(dir.path().string(), {"atlas.txt", "1"});
    EXPECT_EQ(result.status, 0) << result.out;
#ifndef _WIN32
    EXPECT_TRUE(fs::is_symlink(dir.path() / "atlas.ovx"));
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "missing" / "atlas.ovx"));
#endif
    EXPECT_EQ(readBytes(dir.path() / "atlas.ttf"), readBytes(kFont));
}

}  // namespace
