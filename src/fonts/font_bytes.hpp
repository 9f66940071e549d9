// A font file's bytes, held for as long as FreeType and HarfBuzz read
// them: bytes the caller gave in memory (shared, not copied), or the file
// read whole with ordinary reads, so that a file changed by someone else
// meanwhile is a damaged font, never a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.hpp"

class FontBytes {
public:
    // Holds `given` when it is set, else reads the file `path` whole; what
    // was held before goes first. False when the file can not be read: a
    // NUL byte in `path` (it would end the name early and open some other
    // file), a name that is not a regular file (a directory, a pipe or a
    // device fails at once), or a failed open or read.
    bool load(const std::string& path, const std::shared_ptr<const std::vector<std::uint8_t>>& given);
    void clear();

    const unsigned char* data() const { return given_ ? given_->data() : read_.data.get(); }
    std::size_t size() const { return given_ ? given_->size() : read_.size; }
    // The bytes given in memory; null when the file was read.
    const std::shared_ptr<const std::vector<std::uint8_t>>& given() const { return given_; }

private:
    platform::FileBytes read_;
    std::shared_ptr<const std::vector<std::uint8_t>> given_;
};
