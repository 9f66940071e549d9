// The configuration: one font request per line.
//
//   path size [characters]
//   "path with blanks" size [characters]
//   // a comment line; blank lines are ignored
//
// Each line is trimmed of " \t\n\r" first, so CR LF files read like LF files.
// glyphkiln reads its configuration file with it, the library's
// parseConfiguration and loadConfiguration, and the inspector's --config.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/failure.hpp"

// One font request, as one configuration line states it.
struct FontInfo {
    std::uint32_t pixelSize = 0;  // nominal pixel size to rasterise at
    std::string fontPath;         // as written, without surrounding quotes
    std::string characters;       // bytes after the size; empty: the default set
    unsigned long lineNumber = 0; // the line of the file it came from, counting every line
};

// A failure after which glyphkiln shows its usage text.
class UsageError : public zor::Failure {
public:
    using zor::Failure::Failure;
};

// Parses one trimmed, non-blank, non-comment line numbered `lineNumber`.
FontInfo parseFontLine(const std::string& line, unsigned long lineNumber);

// The font requests of a configuration's bytes in line order (possibly
// none). Lines end at each line feed; the first bad line ends the parse with
// its message; an unquoted line without a blank throws UsageError.
std::vector<FontInfo> parseConfigText(const std::string& text);

// The same for a file, read line by line (zor::TextFileReader, whose
// failures name the file).
std::vector<FontInfo> parseConfigFile(const std::string& fileName);

// parseConfigFile for a run: a file naming no font is refused with
// UsageError("Invalid data inside " + fileName + ". No font information found.").
std::vector<FontInfo> loadFontRequests(const std::string& fileName);
