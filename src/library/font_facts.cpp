// glyphkiln::addFontFactsFromConfiguration and addFontFactsFromJson, and
// the facts of the sets buildAtlas makes.
#include "library/font_facts.hpp"

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "fonts/font_facts.hpp"
#include "fonts/font_loader.hpp"
#include "library/failures.hpp"
#include "library/font_facts_from_configuration.hpp"
#include "library/font_facts_from_json.hpp"
#include "support/failure.hpp"

namespace {

// FreeType ran out of memory where no exception can pass through it, and
// the reserve could not cover the rest of the call: the process ends
// (fonts/freetype_memory.hpp), after this line.
void reportOutOfMemoryInFreeType() {
    std::fputs("glyphkiln::addFontFactsFromConfiguration: out of memory inside FreeType; the process ends\n", stderr);
}

}  // namespace

void addFactsOfRequests(glyphkiln::Atlas& atlas, const std::vector<glyphkiln::FontRequest>& requests,
                        OutOfMemoryReport report) {
    // The sets' order; buildAtlas has refused a font and size asked for twice.
    std::map<std::pair<std::string, std::uint32_t>, const glyphkiln::FontRequest*> order;
    for (const glyphkiln::FontRequest& request : requests) order[{request.fontPath, request.pixelSize}] = &request;
    if (order.size() != atlas.sets.size()) throw std::logic_error("the requests did not make the atlas's sets");

    FontFactsReader fonts(std::move(report));
    const glyphkiln::FontRequest* open = nullptr;  // the request whose font is open
    std::size_t index = 0;
    for (const auto& entry : order) {
        const glyphkiln::FontRequest& request = *entry.second;
        const std::string name = request.fontPath + ", size " + std::to_string(request.pixelSize);
        if (open == nullptr || open->fontPath != request.fontPath || open->fontBytes != request.fontBytes) {
            open = nullptr;
            if (fonts.open(request.fontPath, request.fontBytes) != FontFactsReader::Opening::Opened) {
                throw zor::Failure("FT_New_Face failed for " + name);
            }
            open = &request;
        }
        if (!fonts.setPixelSize(request.pixelSize)) throw zor::Failure("FT_Set_Pixel_Sizes failed for " + name);
        glyphkiln::GlyphSet& set = atlas.sets[index++];
        const FT_Face face = fonts.face();
        if (glyphSetName(face->family_name, face->style_name, request.pixelSize) != set.name) {
            throw zor::Failure("can not build the atlas because " + request.fontPath +
                               " changed while the atlas was built");
        }
        set.facts = fonts.facts(characterSetFor(request.characters), request.pixelSize);
    }
}

namespace glyphkiln {

void addFontFactsFromConfiguration(Atlas& atlas, const std::string& configPath) {
    try {
        addFactsFromConfiguration(atlas, configPath, reportOutOfMemoryInFreeType);
    } catch (...) {
        rethrowAsLibraryError();
    }
}

void addFontFactsFromJson(Atlas& atlas, const std::string& jsonText) {
    try {
        addFactsFromJson(atlas, jsonText);
    } catch (...) {
        rethrowAsLibraryError();
    }
}

}  // namespace glyphkiln
