#include <optional>
#include <string>
#include <vector>

#include <windows.h>

#include "platform/staging_steps.hpp"
#include "platform/windows/unique_handle.hpp"

namespace platform {
namespace steps {

// `name`, or when it is a symbolic link to an existing file, the file it
// leads to: that one is replaced and the link stays. (A dangling link is
// replaced by the new file itself: Windows gives no way to follow it.)
//
// No link is refused here but a loop of links. The rule the POSIX side applies to links in
// sticky folders that everyone may write to has no counterpart: Windows
// folders have no sticky bit (who may add, remove or rename entries is up
// to each folder's access list, as for any other change to it), the
// temporary folders are each user's own, and making a symbolic link takes
// a privilege that only administrators hold by default. The link is
// followed by opening it, so it leads exactly where opening the name would.
std::optional<std::string> followLinks(const std::string& name) {
    const DWORD attributes = ::GetFileAttributesA(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return name;
    const UniqueHandle file = openForIdentity(name);
    // Links that lead to each other without end can not be opened either:
    // refused, as opening the name is.
    if (!file.valid()) {
        if (::GetLastError() == ERROR_CANT_RESOLVE_FILENAME) return std::nullopt;
        return name;
    }
    std::vector<char> path(32768);
    const DWORD length = ::GetFinalPathNameByHandleA(file.get(), path.data(), static_cast<DWORD>(path.size()),
                                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= path.size()) return name;
    std::string final(path.data(), length);
    // "\\?\C:\x" is "C:\x"; "\\?\UNC\server\share" is "\\server\share".
    if (final.rfind("\\\\?\\UNC\\", 0) == 0) return "\\" + final.substr(7);
    if (final.rfind("\\\\?\\", 0) == 0) return final.substr(4);
    return final;
}

}  // namespace steps
}  // namespace platform
