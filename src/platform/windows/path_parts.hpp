// File names on Windows: both "/" and "\" separate folders, and "C:" at the
// start names a drive (with "C:name" relative to that drive's folder).
#pragma once

#include <string>

namespace platform {

// The folder part of `path` with its final separator ("C:\atlas\" for
// "C:\atlas\fonts.ovx", "C:" for "C:fonts.ovx"); empty when there is none.
inline std::string directoryOf(const std::string& path) {
    const std::string::size_type separator = path.find_last_of("/\\");
    if (separator != std::string::npos) return path.substr(0, separator + 1);
    const bool drive = path.size() >= 2 && path[1] == ':' &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    return drive ? path.substr(0, 2) : std::string();
}

}  // namespace platform
