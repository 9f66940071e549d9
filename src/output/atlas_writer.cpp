#include "output/atlas_writer.hpp"

#include <memory>

#include "output/atlas_image.hpp"
#include "platform/staged_file.hpp"
#include "output/container_format.hpp"
#include "output/file_names.hpp"
#include "output/glyph_text.hpp"

std::vector<DescriptorSet> checkAtlasOutput(std::uint64_t width, std::uint64_t height,
                                            const std::string& baseName,
                                            const std::vector<GlyphPlacement>& placements,
                                            const std::vector<const zor::GlyphSet*>& sets,
                                            bool rawOutput) {
    const std::string descriptorName = descriptorFileName(baseName, rawOutput);
    checkAtlasSize(width, height, imageFileName(baseName, rawOutput));
    if (!rawOutput) {
        checkNameField(imageFileName(baseName, rawOutput), "the image file name ", descriptorName);
    }
    return buildDescriptor(placements, sets, descriptorName);
}

namespace {

// Announces and completely writes the image file beside its place; it
// replaces its predecessor when committed.
std::unique_ptr<StagedFile> saveAtlasImage(std::uint32_t width, std::uint32_t height,
                                           const std::string& baseName,
                                           const std::vector<GlyphPlacement>& placements,
                                           bool rawOutput, console::Console& console) {
    const std::string fileName = imageFileName(baseName, rawOutput);
    console << "Saving " << fileName << "\n";
    Bytes file;
    if (!rawOutput) writeFileHeader(file, kImageFileType);
    appendAtlasImage(file, width, height, placements);
    return std::make_unique<StagedFile>(fileName, file.data(), file.size());
}

// The same for the glyph descriptor.
std::unique_ptr<StagedFile> saveGlyphDescriptor(const std::vector<DescriptorSet>& sets,
                                                const std::string& baseName, bool rawOutput,
                                                console::Console& console) {
    const std::string fileName = descriptorFileName(baseName, rawOutput);
    console << "Saving " << fileName << "\n";
    Bytes file;
    if (rawOutput) {
        const std::string text = encodeGlyphText(sets);
        file.assign(text.begin(), text.end());
    } else {
        file = encodeContainerDescriptor(sets, imageFileName(baseName, false));
    }
    return std::make_unique<StagedFile>(fileName, file.data(), file.size());
}

}  // namespace

void saveAtlas(std::uint64_t width, std::uint64_t height, const std::string& baseName,
               const std::vector<GlyphPlacement>& placements,
               const std::vector<const zor::GlyphSet*>& sets, bool rawOutput,
               const std::vector<ProtectedInput>& inputs, console::Console& console) {
    const std::vector<DescriptorSet> table =
        checkAtlasOutput(width, height, baseName, placements, sets, rawOutput);
    refuseToReplaceInputs({imageFileName(baseName, rawOutput), descriptorFileName(baseName, rawOutput)},
                          inputs);
    // Both files are completely written before either replaces its
    // predecessor, so that a full disk cannot leave a new image beside an
    // old descriptor.
    const std::unique_ptr<StagedFile> image =
        saveAtlasImage(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                       baseName, placements, rawOutput, console);
    const std::unique_ptr<StagedFile> descriptor =
        saveGlyphDescriptor(table, baseName, rawOutput, console);
    commitTogether({image.get(), descriptor.get()});
}
