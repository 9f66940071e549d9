/*
 * Checks the configuration parser through parseConfigFile and parseConfigText. A table of accepted
 * texts must give the listed FontInfo records in file order, with LF and with CRLF line ends, both
 * from a file written into a scratch folder and from the same text in memory. A table of refused
 * texts must throw, for each of those four ways in, the exact message of the first bad line, as a
 * UsageError when the usage text is to be shown and as another std::exception otherwise. Further
 * tests cover files that can not be opened or read, and loadFontRequests refusing a file that
 * names no font.
 */
#include "library/config_file.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/scratch_dir.hpp"

// Internal linkage: other test files may compare FontInfo records too.
static bool operator==(const FontInfo& a, const FontInfo& b) {
    // Records are equal when size, path and characters all match; EXPECT_EQ on vectors of FontInfo
    // relies on this.
    return a.pixelSize == b.pixelSize && a.fontPath == b.fontPath && a.characters == b.characters;
}

// Lets gtest print a record on a failed comparison; the brackets make leading or trailing blanks
// in path and characters visible.
static std::ostream& operator<<(std::ostream& out, const FontInfo& f) {
    return out << "{" << f.pixelSize << ", [" << f.fontPath << "], [" << f.characters << "]}";
}

namespace {

using support_test::ScratchDir;
using Fonts = std::vector<FontInfo>;

// Builds the expected record; characters default to empty, as for a line with only a path and a
// size.
FontInfo font(std::uint32_t size, const std::string& path, const std::string& characters = "") {
    FontInfo info;
    info.pixelSize = size;
    info.fontPath = path;
    info.characters = characters;
    return info;
}

// Every line end "\n" of `text` as "\r\n".
std::string withCrLf(const std::string& text) {
    // For example "a\nb" becomes "a\r\nb"; a carriage return already in the text is kept, and text
    // without line feeds comes back unchanged.
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// One accepted case: a label, the text of the file, and the records it must give.
struct GoodFile {
    const char* what;
    std::string content;
    Fonts fonts;
};

// gtest names each case by its label instead of dumping the text bytes.
void PrintTo(const GoodFile& c, std::ostream* out) { *out << c.what; }

class ConfigAccepted : public ::testing::TestWithParam<GoodFile> {};

TEST_P(ConfigAccepted, GivesTheRecordsInFileOrder) {
    const ScratchDir dir;
    // The file is written into a fresh scratch folder, so no earlier case's file can be read.
    EXPECT_EQ(parseConfigFile(dir.write("lf.txt", GetParam().content)), GetParam().fonts);
    // Carriage return and line feed at each line end read the same.
    EXPECT_EQ(parseConfigFile(dir.write("crlf.txt", withCrLf(GetParam().content))),
              GetParam().fonts);
    // The text in memory reads as the file does.
    EXPECT_EQ(parseConfigText(GetParam().content), GetParam().fonts);
    EXPECT_EQ(parseConfigText(withCrLf(GetParam().content)), GetParam().fonts);
}

// Worked cases: in "\"a.ttf\"15" the character right after the closing quote is skipped as the
// separator, so the 1 is lost and the size is 5; a size of -1 wraps to 4294967295, the largest
// 32-bit unsigned value; and a second blank after the size becomes the first of the characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigAccepted,
    ::testing::Values(
        GoodFile{"empty file", "", {}},
        GoodFile{"blanks, tabs and comments only",
                 "\n   \n\t \t\n// a comment\n  \t// indented comment\n//\n",
                 {}},
        GoodFile{"path and size", "fonts/a.ttf 15\n", {font(15, "fonts/a.ttf")}},
        GoodFile{"path, size and characters", "c:/Windows/Fonts/arial.ttf 15 abcdefg",
                 {font(15, "c:/Windows/Fonts/arial.ttf", "abcdefg")}},
        GoodFile{"surrounding white space is trimmed", " \t a.ttf 12 xyz \t \n",
                 {font(12, "a.ttf", "xyz")}},
        GoodFile{"characters keep inner blanks, tabs, quotes and //", "a.ttf 9 a b\t\"c//d\n",
                 {font(9, "a.ttf", "a b\t\"c//d")}},
        GoodFile{"a second blank after the size starts the characters", "a.ttf 9  ab\n",
                 {font(9, "a.ttf", " ab")}},
        GoodFile{"quoted path with blanks", "\"My Fonts/Sample Sans.ttf\" 20 abc\n",
                 {font(20, "My Fonts/Sample Sans.ttf", "abc")}},
        GoodFile{"quoted path is not trimmed", "\" a\tb \" 20\n", {font(20, " a\tb ")}},
        GoodFile{"the character after the closing quote is skipped", "\"a.ttf\"15\n\"b.ttf\"x7\n",
                 {font(5, "a.ttf"), font(7, "b.ttf")}},
        GoodFile{"empty quotes give an empty path", "\"\" 12\n", {font(12, "")}},
        GoodFile{"signed and zero sizes", "a.ttf +15\nb.ttf 0\nc.ttf -1\n",
                 {font(15, "a.ttf"), font(0, "b.ttf"), font(4294967295u, "c.ttf")}},
        GoodFile{"repeated lines all become records", "a.ttf 10\n// x\n\na.ttf 10\na.ttf 20 q\n",
                 {font(10, "a.ttf"), font(10, "a.ttf"), font(20, "a.ttf", "q")}},
        GoodFile{"// after the start of a line is no comment", "a//b.ttf 8 //\n",
                 {font(8, "a//b.ttf", "//")}},
        GoodFile{"bytes pass through unchanged", "f\xC3\xA9.ttf 8 \xE9\xFF\x01\n",
                 {font(8, "f\xC3\xA9.ttf", "\xE9\xFF\x01")}}));

// One refused case: a label, the text, the exact message, and whether it must come as a
// UsageError.
struct BadFile {
    const char* what;
    std::string content;
    std::string message;
    bool showsUsage;
};

void PrintTo(const BadFile& c, std::ostream* out) { *out << c.what; }

class ConfigRefused : public ::testing::TestWithParam<BadFile> {};

TEST_P(ConfigRefused, ReportsTheFirstBadLine) {
    const ScratchDir dir;
    // Both line-end forms are written to one file name, so each write replaces the previous text.
    for (const std::string& content : {GetParam().content, withCrLf(GetParam().content)}) {
        const std::string file = dir.write("config.txt", content);
        // The file, and the same bytes in memory.
        for (const bool inMemory : {false, true}) {
            SCOPED_TRACE(inMemory ? "in memory" : "file");
            try {
                if (inMemory) {
                    parseConfigText(content);
                } else {
                    parseConfigFile(file);
                }
                FAIL() << "accepted";
            } catch (const UsageError& e) {
                EXPECT_TRUE(GetParam().showsUsage);
                EXPECT_EQ(e.what(), GetParam().message);
            } catch (const std::exception& e) {
                EXPECT_FALSE(GetParam().showsUsage);
                EXPECT_EQ(e.what(), GetParam().message);
            }
        }
    }
}

// The start of the message for a size text that does not convert; each case appends the size text
// and "] to unsigned".
const std::string kBadConversion = "zor::Utility::convertToUnsigned Bad conversion of [";

// Two kinds of bad size differ: an empty or non-numeric size, such as the empty text left by two
// blanks or the "old" of "# old fonts", fails inside stoul, while "15px" or "1,5", which start
// with digits, fail the later whole-text check with the zor:: message. Line numbers count comment
// and blank lines, and parsing stops at the first bad line.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigRefused,
    ::testing::Values(
        BadFile{"missing closing quote", "\"a b.ttf 15\n", "Missing quote on line 1", false},
        BadFile{"lone quote", "\"", "Missing quote on line 1", false},
        BadFile{"unquoted line without a blank", "a.ttf\n",
                "Invalid <configFile> format on line 1", true},
        BadFile{"a tab does not separate", "a.ttf\t15\n", "Invalid <configFile> format on line 1",
                true},
        BadFile{"closing quote ends the line", "\"a.ttf\"\n", "invalid string position", false},
        BadFile{"empty quotes alone", "\"\"", "invalid string position", false},
        BadFile{"one character after the closing quote", "\"a.ttf\"x\n", "invalid stoul argument",
                false},
        BadFile{"two blanks before the size", "a.ttf  15\n", "invalid stoul argument", false},
        BadFile{"# is no comment", "# old fonts\n", "invalid stoul argument", false},
        BadFile{"size with a unit", "a.ttf 15px\n", kBadConversion + "15px] to unsigned", false},
        BadFile{"size with a comma", "a.ttf 1,5 ab\n", kBadConversion + "1,5] to unsigned", false},
        BadFile{"size out of range", "a.ttf 4294967296\n", "stoul argument out of range", false},
        BadFile{"comment and blank lines count", "// one\n\n  // three\nbad\n",
                "Invalid <configFile> format on line 4", true},
        BadFile{"good lines before count", "a.ttf 10\n\"b.ttf\" 11 x\nc.ttf 1O\n",
                kBadConversion + "1O] to unsigned", false},
        BadFile{"line numbers go on past 9", std::string(11, '\n') + "\"x\n",
                "Missing quote on line 12", false},
        BadFile{"later lines are not examined", "a.ttf 10\n\"b.ttf 11\nnoblank\n\"c\"\n",
                "Missing quote on line 2", false}));

// A missing file gives the zor::TextFileReader message and must not be a UsageError.
TEST(ConfigFile, FileThatCannotBeOpened) {
    const ScratchDir dir;
    const std::string name = (dir.path() / "missing.txt").string();
    try {
        parseConfigFile(name);
        FAIL() << "accepted";
    } catch (const UsageError&) {
        FAIL() << "a missing file asks for the usage text";
    } catch (const std::exception& e) {
        EXPECT_EQ(e.what(), "File [" + name +
                                "] zor::TextFileReader::TextFileReader can not open file for reading");
    }
    // The inner catch checks the message for an empty name, then rethrows so EXPECT_THROW still
    // sees an exception.
    EXPECT_THROW(
        {
            try {
                parseConfigFile("");
            } catch (const std::exception& e) {
                EXPECT_STREQ(e.what(), "zor::FileHandler::FileHandler missing filename");
                throw;
            }
        },
        std::exception);
}

// parseConfigFile gives an empty list without error for a file of only comments and blanks;
// loadFontRequests is the call that refuses it as a UsageError.
TEST(ConfigFile, FileNamingNoFontIsRefusedForARun) {
    const ScratchDir dir;
    const std::string name = dir.write("empty.txt", "// nothing\n\n");
    EXPECT_TRUE(parseConfigFile(name).empty());
    try {
        loadFontRequests(name);
        FAIL() << "accepted";
    } catch (const UsageError& e) {
        EXPECT_EQ(e.message(), "Invalid data inside " + name + ". No font information found.");
    }
    EXPECT_EQ(loadFontRequests(dir.write("one.txt", "a.ttf 9\n")).size(), 1u);
}

// A folder fails to open with the same message as a missing file.
TEST(ConfigFile, DirectoryCannotBeOpenedForReading) {
    const ScratchDir dir;
    const std::string name = dir.path().string();
    try {
        parseConfigFile(name);
        FAIL() << "accepted";
    } catch (const std::exception& e) {
        EXPECT_EQ(e.what(), "File [" + name +
                                "] zor::TextFileReader::TextFileReader can not open file for reading");
    }
}

TEST(ConfigFile, ReadErrorNamesTheFile) {
    // The process's own memory file opens, but reading its first page fails.
    const std::string name = "/proc/self/mem";
    try {
        parseConfigFile(name);
        FAIL() << "accepted";
    } catch (const std::exception& e) {
        // Here the failure comes from readLine, after the constructor opened the file.
        EXPECT_EQ(e.what(), "File [" + name + "] zor::TextFileReader::readLine can not read from file");
    }
}

}  // namespace
