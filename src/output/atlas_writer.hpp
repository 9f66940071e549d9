// Writing a checked atlas: the atlas image and the glyph descriptor, either
// as the raw image and the glyph text file or as the two ovx container
// files. The two files replace their predecessors only once both are
// completely written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "output/atlas_table.hpp"
#include "output/descriptor.hpp"
#include "output/input_guard.hpp"
#include "platform/console.hpp"

// Refuses outputs that would replace one of `inputs`, then writes both
// files: the image first, then the descriptor, each announced by a
// "Saving " line. `descriptor` is checkAtlasTable's result for `table`,
// `baseName` and `rawOutput`; the image is `readyImage` (table.width x
// table.height bytes) when given, else composed from the table's glyphs.
void writeAtlasFiles(const AtlasTable& table, const std::vector<DescriptorSet>& descriptor,
                     const std::uint8_t* readyImage, const std::string& baseName, bool rawOutput,
                     const std::vector<ProtectedInput>& inputs, console::Console& console);
