/*
 * Turns configuration text into FontInfo records, one per request line. parseConfigText splits its
 * text at line feeds and parseConfigFile reads lines from a zor::TextFileReader; both hand each
 * line to addLine, which trims it, skips blank and comment lines, parses the rest with
 * parseFontLine and stamps the line number. loadFontRequests is parseConfigFile plus the rule that
 * a file naming no font is a usage error.
 */
#include "library/config_file.hpp"

#include "support/file_handler.hpp"
#include "support/utility.hpp"
#include "support/failure.hpp"

FontInfo parseFontLine(const std::string& line, unsigned long lineNumber) {
    FontInfo info;
    std::string::size_type sizeStart;
    // Reading line[0] needs a non-empty line, which addLine guarantees by skipping blank lines.
    if (line[0] == '"') {
        const std::string::size_type closing = line.find('"', 1);
        if (closing == std::string::npos) {
            throw zor::Failure("Missing quote on line " + std::to_string(lineNumber));
        }
        info.fontPath = line.substr(1, closing - 1);
        // For "\"a b\" 12", closing is 4 and the size starts at 6. A line that ends at its closing
        // quote gives a start one past the end.
        sizeStart = closing + 2;  // the one character after the quote is skipped
    } else {
        const std::string::size_type blank = line.find(' ');
        if (blank == std::string::npos) {
            throw UsageError("Invalid <configFile> format on line " + std::to_string(lineNumber));
        }
        info.fontPath = line.substr(0, blank);
        sizeStart = blank + 1;
    }
    // A start past the end throws here. A start exactly at the end gives an empty size text.
    if (sizeStart > line.size()) throw std::out_of_range("invalid string position");

    const std::string::size_type blank = line.find(' ', sizeStart);
    std::string sizeText;
    if (blank == std::string::npos) {
        sizeText = line.substr(sizeStart);
    } else {
        sizeText = line.substr(sizeStart, blank - sizeStart);
        // The characters are everything after the first blank that follows the size, blanks
        // included.
        info.characters = line.substr(blank + 1);
    }
    info.pixelSize = zor::Utility::convertToUnsigned(sizeText);
    return info;
}

namespace {

// Adds the request of line `lineNumber`, unless it is blank or a comment.
void addLine(const std::string& line, unsigned long lineNumber, std::vector<FontInfo>& fonts) {
    const std::string trimmed = trim(line, " \t\n\r");
    // compare with a count of 2 also works on a one-character line.
    if (trimmed.empty() || trimmed.compare(0, 2, "//") == 0) return;
    fonts.push_back(parseFontLine(trimmed, lineNumber));
    fonts.back().lineNumber = lineNumber;
}

}  // namespace

std::vector<FontInfo> parseConfigText(const std::string& text) {
    std::vector<FontInfo> fonts;
    unsigned long lineNumber = 0;
    for (std::string::size_type start = 0;;) {
        const std::string::size_type end = text.find('\n', start);
        // A last line with no line feed is still parsed. Text ending in a line feed yields one
        // more empty line, which is skipped but still counted.
        addLine(text.substr(start, end == std::string::npos ? end : end - start), ++lineNumber, fonts);
        if (end == std::string::npos) return fonts;
        start = end + 1;
    }
}

std::vector<FontInfo> parseConfigFile(const std::string& fileName) {
    zor::TextFileReader reader(fileName);
    std::vector<FontInfo> fonts;
    unsigned long lineNumber = 0;
    std::string line;
    while (reader.readLine(line)) addLine(line, ++lineNumber, fonts);
    return fonts;
}

std::vector<FontInfo> loadFontRequests(const std::string& fileName) {
    std::vector<FontInfo> fonts = parseConfigFile(fileName);
    if (fonts.empty()) {
        throw UsageError("Invalid data inside " + fileName + ". No font information found.");
    }
    return fonts;
}
