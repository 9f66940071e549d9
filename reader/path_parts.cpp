/*
 * Finds where a path's folder part ends, so a name can be split into folder and file by the
 * separator rules of the system being built for.
 */
#include "path_parts.hpp"

namespace glyphkiln::detail {

#ifdef _WIN32
std::size_t folderPartLength(const std::string& path) {
    const std::size_t separator = path.find_last_of("/\\");
    if (separator != std::string::npos) return separator + 1;
    // Example: "C:x.ovx" has no separator but a drive letter, so the result is 2.
    const bool drive = path.size() >= 2 && path[1] == ':' &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    return drive ? 2 : 0;
}
#else
std::size_t folderPartLength(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}
#endif

}  // namespace glyphkiln::detail
