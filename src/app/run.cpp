/*
 * Runs the program from banner to exit status. runGlyphkiln prints the banner, then runAfterBanner
 * either answers a lone --help or --version or calls runSequence, which reads the font requests,
 * converts the padding, loads each font's characters into one FreeTypeLibrary and has it create
 * the atlas. Failures thrown by that sequence are caught by type and turned into a message. The
 * message is printed in the failure colour, with the usage text for UsageError, and the exit
 * status becomes 1. Each path that returns restores the console first.
 */
#include "app/run.hpp"

#include <cstdint>
#include <exception>
#include <memory>
#include <new>

#include "fonts/freetype_library.hpp"
#include "library/config_file.hpp"
#include "output/write_failure_message.hpp"
#include "support/utility.hpp"

// Cuts at the last dot anywhere in the name: "fonts/atlas.txt" gives "fonts/atlas", and "a.b.txt"
// gives "a.b".
std::string baseNameOf(const std::string& configFileName) {
    const std::string::size_type dot = configFileName.rfind('.');
    return dot == std::string::npos ? configFileName : configFileName.substr(0, dot);
}

void printUsage(console::Console& console) {
    using namespace console;
    console.setAttribute(kHighlight);
    console << "Usage: Glyphkiln <configFile.txt> <#> [raw]\n";
    console.setAttribute(kProgress);
    console << "\twhere <configFile.txt> contains the following data:\n\n";
    console.setAttribute(kHighlight);
    console << "c:/Windows/Fonts/arial.ttf 15 abcdefg\n\n";
    console.setAttribute(kProgress);
    console << "\tEach line of text in the configFile must contain a file path to the\n"
               "\tfont to use, and the size of the font in pixels.  The characters after\n"
               "\tthe font size are optional, but if present then only those characters\n"
               "\twill be exported to the font atlas file.\n\n"
               "\tThe <#> following the configFile.txt indicates how much padding should\n"
               "\tbe placed between each font glyph in the atlas.\n\n"
               "\tIf the optional raw tag is used then instead of generating ovx files\n"
               "\tan ascii text file will be created which contains all the font glyph\n"
               "\tinfomation that is stored in the atlas. The texture atlas will be a\n"
               "\tplain raw image with an 8 byte header indicating the texture atlas\n"
               "\twidth and height.\n\n";
}

namespace {

// Prints a failure in its colour, then the usage text when asked.
void reportFailure(const std::string& failure, bool showUsage, console::Console& console) {
    console.setAttribute(console::kFailure);
    console << failure << "\n\n";
    if (showUsage) printUsage(console);
}

void runSequence(const std::vector<std::string>& arguments, console::Console& console) {
    // Two or three arguments: the configuration file, the padding and an optional third; throwing
    // UsageError makes runAfterBanner show the usage text.
    if (arguments.size() != 2 && arguments.size() != 3) throw UsageError("Invalid usage.");

    const std::string& configFileName = arguments[0];
    // The configuration file is read before the padding is converted, so its failures are reported
    // first.
    const std::vector<FontInfo> fonts = loadFontRequests(configFileName);
    const std::uint32_t padding = zor::Utility::convertToUnsigned(arguments[1]);
    // Any third argument other than "raw" is accepted and leaves the output in its ordinary form.
    const bool rawOutput = arguments.size() == 3 && arguments[2] == "raw";

    // When FreeType runs out of memory where no exception can be thrown,
    // the run ends at once, reported as runAfterBanner reports a
    // std::bad_alloc (its message is short enough to need no allocation).
    FreeTypeLibrary library(padding, rawOutput, console, [&console] {
        reportFailure(std::bad_alloc().what(), false, console);
        // The console is restored here because the run ends without returning through
        // runAfterBanner.
        console.restore();
    });
    for (const FontInfo& font : fonts) {
        library.loadFontCharacters(font.fontPath, font.pixelSize, font.characters);
    }
    library.createAtlas(baseNameOf(configFileName), configFileName);
}

void printBanner(console::Console& console) {
    console.setTitle("Glyphkiln v1.0");
    console.setAttribute(console::kPlain);
    console << "\nGlyphkiln v1.0\n\n";
}

// Everything after the banner.
int runAfterBanner(const std::vector<std::string>& arguments, console::Console& console) {
    // The conventional requests, only as the single argument: the banner
    // above is the version, and --help adds the usage text.
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "--version")) {
        // --version needs nothing beyond the banner already printed; only --help prints more.
        if (arguments[0] == "--help") {
            printUsage(console);
            // A UTF-8 editor silently turns one accented letter into two glyphs.
            console << "\tThe characters are bytes, one glyph each: bytes 0x80 to 0xFF are\n"
                       "\tLatin-1 (ISO-8859-1). Save the configFile as Latin-1: an editor that\n"
                       "\tsaves UTF-8 writes an accented letter as two bytes, which become two\n"
                       "\tglyphs. Characters beyond U+00FF can not be stored in the atlas.\n\n";
        }
        console.restore();
        return 0;
    }

    bool showUsage = false;
    std::string failure;
    bool failed = false;
    // UsageError is caught before zor::Failure, which it derives from, so that it keeps its usage
    // text; anything neither matched here nor derived from std::exception propagates out of the
    // run.
    try {
        runSequence(arguments, console);
    } catch (const UsageError& error) {
        failed = true;
        showUsage = true;
        failure = error.message();
    } catch (const zor::Failure& error) {
        failed = true;
        failure = error.message();
    } catch (const platform::WriteFailure& error) {
        failed = true;
        // Write failures get their text from writeFailureMessage rather than from a message()
        // member.
        failure = writeFailureMessage(error);
    } catch (const std::exception& error) {
        failed = true;
        failure = error.what();
    }
    if (failed) reportFailure(failure, showUsage, console);
    console.restore();
    return failed ? 1 : 0;
}

}  // namespace

// For callers that already hold the arguments as strings.
int runGlyphkiln(const std::vector<std::string>& arguments, console::Console& console) {
    printBanner(console);
    return runAfterBanner(arguments, console);
}

// Prints the banner before copying, so even a failed copy is reported below it.
int runGlyphkiln(int count, const char* const* arguments, console::Console& console) {
    printBanner(console);
    std::vector<std::string> copied;
    try {
        copied.assign(arguments, arguments + count);
    } catch (const std::bad_alloc& error) {
        // Even copying the arguments can run out of memory; that is
        // reported like running out of memory anywhere later.
        reportFailure(error.what(), false, console);
        console.restore();
        return 1;
    }
    return runAfterBanner(copied, console);
}
