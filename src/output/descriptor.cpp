/*
 * Checks an atlas table against the descriptor format's limits and turns it into descriptor
 * records, throwing zor::Failure with a "can not create ... file because" message at the first
 * value that does not fit. checkAtlasTable runs every check in order and calls glyphFieldFault on
 * each glyph before recordOf narrows it, so recordOf depends on fields that have already been
 * checked. glyphFieldFault returns its message rather than throwing, and the size and name checks
 * can also be called on their own.
 */
#include "output/descriptor.hpp"

#include "output/file_names.hpp"
#include "support/failure.hpp"

namespace {

// "ovx v1.0", as the limit messages name the format.
std::string formatVersion() {
    return "ovx v" + std::to_string(kFormatMajor) + "." + std::to_string(kFormatMinor);
}

[[noreturn]] void refuse(const std::string& descriptorName, const std::string& reason) {
    throw zor::Failure("can not create " + descriptorName + " file because " + reason);
}

// The character appears between the brackets as its single raw byte.
std::string outOfRange(const char* field, const std::string& value, std::uint8_t character,
                       const std::string& setName) {
    return std::string(field) + " (" + value + ") is out of range for [ " +
           std::string(1, static_cast<char>(character)) + " ] in " + setName;
}

}  // namespace

// Only narrowing casts: the values must already have passed glyphFieldFault. Without pixels the
// rectangle stays 0, whatever x and y hold. A negative advance would wrap here, and the advance
// check refuses it under either limit.
DescriptorGlyph recordOf(const TableGlyph& glyph) {
    DescriptorGlyph out;
    out.character = glyph.character;
    if (glyph.hasPixels()) {
        out.x = static_cast<std::uint16_t>(glyph.x);
        out.y = static_cast<std::uint16_t>(glyph.y);
        out.width = static_cast<std::uint16_t>(glyph.width);
        out.height = static_cast<std::uint16_t>(glyph.height);
    }
    out.left = static_cast<std::int16_t>(glyph.left);
    out.top = static_cast<std::int16_t>(glyph.top);
    out.advance = static_cast<std::uint16_t>(glyph.advance);
    return out;
}

std::string atlasSizeFault(std::uint64_t width, std::uint64_t height) {
    // Each side is bounded before the product is formed, so it cannot wrap.
    constexpr std::uint64_t maxPixels = kMaxAtlasSide * kMaxAtlasSide;
    // Width at most 65536 and product at most 65536 squared: 65536x65536 passes, and 65537x1 fails
    // on the width.
    if (width <= kMaxAtlasSide && height <= maxPixels && width * height <= maxPixels) return "";
    return "the atlas of " + std::to_string(width) + "x" + std::to_string(height) +
           " pixels is larger than the 65536x65536 pixels an atlas may have";
}

void checkAtlasSize(std::uint64_t width, std::uint64_t height, const std::string& imageName) {
    const std::string fault = atlasSizeFault(width, height);
    if (!fault.empty()) throw zor::Failure("can not create " + imageName + " file because " + fault);
}

void checkNameField(const std::string& name, const char* what, const std::string& descriptorName) {
    // The message puts `what` directly before the name, as in "the font face name Sans is longer
    // than 127 bytes".
    if (name.size() > kMaxNameBytes) {
        refuse(descriptorName, std::string(what) + name + " is longer than 127 bytes");
    }
}

std::string glyphFieldFault(const TableGlyph& glyph, const std::string& setName, FieldLimits limits) {
    const auto fault = [&](const char* field, const std::string& value) {
        return outOfRange(field, value, glyph.character, setName);
    };
    const bool record = limits == FieldLimits::Record;
    if (glyph.hasPixels()) {
        // These sums are only compared after x and y have been held to 65535, so the sums that are
        // used cannot wrap.
        const std::uint64_t right = glyph.x + glyph.width;
        const std::uint64_t bottom = glyph.y + glyph.height;
        if (glyph.x > 65535) return fault("X1 texture coordinate", std::to_string(glyph.x));
        if (glyph.y > 65535) return fault("Y1 texture coordinate", std::to_string(glyph.y));
        // Record bounds the right end, Memory only the width: x 65000 with width 600 gives right
        // 65600, which is refused as a record and accepted in memory.
        if (record ? right > 65535 : glyph.width > 65535) {
            return fault("X2 texture coordinate", std::to_string(right));
        }
        if (record ? bottom > 65535 : glyph.height > 65535) {
            return fault("Y2 texture coordinate", std::to_string(bottom));
        }
    }
    const std::int64_t lowest = record ? -32767 : -32768;
    if (glyph.left > 32767 || glyph.left < lowest) {
        return fault("Distance from origin to left side", std::to_string(glyph.left));
    }
    if (glyph.top > 32767 || glyph.top < lowest) {
        return fault("Distance from origin to top", std::to_string(glyph.top));
    }
    // Read as unsigned, so a negative advance fails too: -1 becomes 4294967295 and is reported as
    // that number.
    const auto advance = static_cast<std::uint32_t>(glyph.advance);
    if (advance > 65535) return fault("AdvanceX distance", std::to_string(advance));
    return "";
}

std::vector<DescriptorSet> checkAtlasTable(const AtlasTable& table, const std::string& baseName,
                                           bool rawOutput) {
    const std::string descriptorName = descriptorFileName(baseName, rawOutput);
    // The atlas size is checked first and names the image file; every later refusal names the
    // descriptor.
    checkAtlasSize(table.width, table.height, imageFileName(baseName, rawOutput));
    // Only container mode hands the image's file name to the descriptor encoder, so only then is
    // it held to the name limit.
    if (!rawOutput) {
        checkNameField(imageFileName(baseName, rawOutput), "the image file name ", descriptorName);
    }
    const std::vector<TableSet>& sets = table.sets;
    if (sets.size() > kMaxGlyphSets) {
        refuse(descriptorName, "too many font faces stored (" + std::to_string(sets.size()) + ").  " +
                                   formatVersion() + " files only supports up to 255 font faces per file");
    }
    // Sets from here on hold no glyphs, nor does any after them.
    std::size_t emptyFrom = sets.size();
    while (emptyFrom > 0 && sets[emptyFrom - 1].glyphs.empty()) --emptyFrom;

    std::vector<DescriptorSet> result;
    result.reserve(sets.size());
    for (std::size_t k = 0; k < sets.size(); ++k) {
        const TableSet& set = sets[k];
        checkNameField(set.name, "the font face name ", descriptorName);
        if (set.glyphs.size() > 255) {
            refuse(descriptorName, "too many font glyphs stored (" + std::to_string(set.glyphs.size()) +
                                       ") for " + set.name + ".  " + formatVersion() +
                                       " files only supports up to 255 glyphs per font face");
        }
        // Glyph counts 3, 0, 2, 0 give emptyFrom 3: the empty second set passes because the third
        // has glyphs, and the fourth is refused, after its name and count have been checked.
        if (k >= emptyFrom) refuse(descriptorName, "could not find glyphs belonging to " + set.name);
        DescriptorSet out;
        out.name = set.name;
        out.glyphs.reserve(set.glyphs.size());
        for (const TableGlyph& glyph : set.glyphs) {
            const std::string fault = glyphFieldFault(glyph, set.name, FieldLimits::Record);
            if (!fault.empty()) refuse(descriptorName, fault);
            out.glyphs.push_back(recordOf(glyph));
        }
        result.push_back(std::move(out));
    }
    return result;
}
