#include "fonts/freetype_library.hpp"

#include <utility>
#include <vector>

#include "fonts/lay_out_fonts.hpp"
#include "output/atlas_writer.hpp"
#include "output/descriptor.hpp"
#include "support/failure.hpp"

bool FreeTypeLibrary::constructed = false;

FreeTypeLibrary::FreeTypeLibrary(std::uint32_t padding, bool rawOutput, console::Console& out,
                                 OutOfMemoryReport reportOutOfMemory)
    : padding(padding), rawOutput(rawOutput), console(out) {
    if (constructed) throw zor::Failure("FreeTypeLibrary can only be constructed once");
    // Past the sets one descriptor holds the run is certain to be refused
    // before anything is written: those pixels are rendered and counted,
    // but never kept.
    fonts = std::make_unique<LoadedFonts>(std::move(reportOutOfMemory), kMaxGlyphSets);
    // Stays set after this one ends, so that no second instance can be made.
    constructed = true;
}

void FreeTypeLibrary::loadFontCharacters(const std::string& path, std::uint32_t pixelSize,
                                         const std::string& characters) {
    fonts->load(path, nullptr, pixelSize, characters);
}

void FreeTypeLibrary::createAtlas(const std::string& baseName, const std::string& configFileName) {
    const AtlasTable table = layOutFonts(fonts->registry(), padding, console);
    const std::vector<DescriptorSet> descriptor = checkAtlasTable(table, baseName, rawOutput);
    std::vector<ProtectedInput> inputs;
    if (!configFileName.empty()) inputs.push_back({configFileName, "the configuration file"});
    for (const std::string& path : fonts->requestedPaths()) inputs.push_back({path, "the font file " + path});
    writeAtlasFiles(table, descriptor, nullptr, baseName, rawOutput, inputs, console);
    fonts->clear();
}
