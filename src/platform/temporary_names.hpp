// Temporary files beside a target: ".glyphkiln-" and six letters, a fresh
// name for each, created under the first name nothing has yet. Internal to
// the platform layer.
#pragma once

#include <functional>
#include <string>

namespace platform {

enum class Creation {
    Created,
    NameTaken,  // something already has the name: try another
    Failed,     // any other failure: another name would fail the same way
};

// A sequence of fresh names. Each starts from a seed of its own (the time,
// the process, and where the sequence lies in memory), so that sequences
// made in the same instant, on two threads or in two processes, differ too.
class TemporaryNames {
public:
    TemporaryNames();
    // The next name in `folder` (a folder part with its separator, or empty).
    std::string next(const std::string& folder);

private:
    unsigned long long state;
};

// Calls `create` with fresh names in `folder` (a sequence of its own) until
// it creates a file, and
// remembers that file as a temporary (platform/temporary_registry.hpp)
// before any signal can end the run; its name, or empty when no file could
// be made.
std::string createTemporaryBeside(const std::string& folder,
                                  const std::function<Creation(const std::string&)>& create);

}  // namespace platform
