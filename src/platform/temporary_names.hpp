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

// The next name in `folder` (a folder part with its separator, or empty).
std::string nextTemporaryName(const std::string& folder);

// Calls `create` with fresh names in `folder` until it creates a file, and
// remembers that file as a temporary (platform/temporary_registry.hpp)
// before any signal can end the run; its name, or empty when no file could
// be made.
std::string createTemporaryBeside(const std::string& folder,
                                  const std::function<Creation(const std::string&)>& create);

}  // namespace platform
