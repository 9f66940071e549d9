// What the platform layer reports when a file can not be written: which
// file and which step failed. The programs word it themselves, so the
// layer never speaks for them.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

enum class WriteStep {
    Open,        // the temporary beside the file could not be made, or the name can not be written at all
    Write,       // writing the content, or closing the temporary, failed
    PutInPlace,  // the completed temporary could not replace the file
};

class WriteFailure : public std::runtime_error {
public:
    WriteFailure(const std::string& fileName, WriteStep step);

    // The name as the caller gave it, whole (it may hold any byte).
    const std::string& fileName() const { return name; }
    WriteStep step() const { return failedStep; }

private:
    std::string name;
    WriteStep failedStep;
};

}  // namespace platform
