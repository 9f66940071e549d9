// A temporary file being written, removed when this object goes unless
// kept; remembered meanwhile (platform/temporary_registry.hpp) so that a
// signal ending the run removes it too. Internal to the platform layer.
#pragma once

#include <string>

#include "platform/staging_steps.hpp"

namespace platform {

struct TemporaryFile {
    std::string name;  // empty until the file exists and is remembered
    steps::OpenFile file = steps::kNoFile;
    bool kept = false;

    TemporaryFile() = default;
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
};

}  // namespace platform
