// The atlas as one self-contained HTML page: the image and the glyph table
// embedded as data, the viewer's own style and script inline (exports/html/),
// nothing fetched, and a Content-Security-Policy that allows only them.
#pragma once

#include <string>
#include <vector>

#include "glyphkiln/atlas_reader.hpp"

// The whole page. Names and characters from the atlas go in as JSON data
// whose strings hold one code point per byte (U+0000..U+00FF), escaped so
// that no byte can end the data block; the page shows them as text only.
// A set whose facts are known carries them too: the page then shows its
// line metrics, missing characters and kerning, and lays samples out with
// them, as glyphkiln::layoutText does.
std::string htmlViewerPage(const glyphkiln::Atlas& atlas);

// `bytes` as a JSON string literal holding code point b for every byte b,
// in ASCII only: quotes, backslashes, '<', '>', '&', controls and bytes
// beyond 0x7E as \u00XX escapes. Safe inside a <script> block.
std::string jsonLatin1(const std::string& bytes);
