// glyphkiln::parseConfiguration and loadConfiguration: glyphkiln's own
// parser (library/config_file.hpp), its records as the library's requests.
#include <vector>

#include "glyphkiln/glyphkiln.hpp"
#include "library/config_file.hpp"
#include "library/failures.hpp"

namespace {

std::vector<glyphkiln::FontRequest> requestsOf(const std::vector<FontInfo>& fonts) {
    std::vector<glyphkiln::FontRequest> requests;
    requests.reserve(fonts.size());
    // A null fontBytes leaves the font to be read from its path.
    for (const FontInfo& font : fonts) requests.push_back({font.fontPath, nullptr, font.pixelSize, font.characters});
    return requests;
}

}  // namespace

namespace glyphkiln {

std::vector<FontRequest> parseConfiguration(const std::string& text) {
    try {
        return requestsOf(parseConfigText(text));
    } catch (...) {
        rethrowAsLibraryError();
    }
}

// Unlike parseConfiguration, which may return no requests, this refuses a file that names no font.
std::vector<FontRequest> loadConfiguration(const std::string& path) {
    try {
        return requestsOf(loadFontRequests(path));
    } catch (...) {
        rethrowAsLibraryError();
    }
}

}  // namespace glyphkiln
