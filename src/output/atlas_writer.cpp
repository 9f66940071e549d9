#include "output/atlas_writer.hpp"

#include <memory>

#include "output/atlas_image.hpp"
#include "output/container_format.hpp"
#include "output/file_names.hpp"
#include "output/glyph_text.hpp"
#include "platform/staged_file.hpp"

namespace {

// Announces and completely writes the image file beside its place; it
// replaces its predecessor when committed.
std::unique_ptr<StagedFile> stageImage(const AtlasTable& table, const std::uint8_t* readyImage,
                                       const std::string& baseName, bool rawOutput,
                                       console::Console& console) {
    const std::string fileName = imageFileName(baseName, rawOutput);
    console << "Saving " << fileName << "\n";
    Bytes file;
    if (!rawOutput) writeFileHeader(file, kImageFileType);
    appendAtlasImage(file, table, readyImage);
    return std::make_unique<StagedFile>(fileName, file.data(), file.size());
}

// The same for the glyph descriptor.
std::unique_ptr<StagedFile> stageDescriptor(const std::vector<DescriptorSet>& sets,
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

void writeAtlasFiles(const AtlasTable& table, const std::vector<DescriptorSet>& descriptor,
                     const std::uint8_t* readyImage, const std::string& baseName, bool rawOutput,
                     const std::vector<ProtectedInput>& inputs, console::Console& console) {
    refuseToReplaceInputs({imageFileName(baseName, rawOutput), descriptorFileName(baseName, rawOutput)},
                          inputs);
    // Both files are completely written before either replaces its
    // predecessor, so that a full disk cannot leave a new image beside an
    // old descriptor.
    const std::unique_ptr<StagedFile> image = stageImage(table, readyImage, baseName, rawOutput, console);
    const std::unique_ptr<StagedFile> descriptorFile = stageDescriptor(descriptor, baseName, rawOutput, console);
    commitTogether({image.get(), descriptorFile.get()});
}
