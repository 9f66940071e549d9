#include <climits>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/replacement_steps.hpp"
#include "platform/staging_steps.hpp"

namespace {

// Linux's limit on the links followed in resolving one name.
constexpr int kMostLinks = 40;

// False for a link that sits in a sticky folder everyone may write to (such
// as /tmp) and belongs to neither that folder's owner nor the user this
// process acts as. Anyone can plant such a link, to send another user's
// write wherever they like; opening a name refuses to follow it where the
// system protects links (Linux's fs.protected_symlinks, on by default), so
// following it by hand refuses it too, everywhere.
bool mayFollow(const std::string& link, const struct stat& linkStatus) {
    if (linkStatus.st_uid == ::geteuid()) return true;
    const std::string folder = platform::steps::folderOf(link);
    struct stat folderStatus {};
    // The folder was just searched to reach the link; when it can not be
    // told, the link is not trusted.
    if (::stat(folder.empty() ? "." : folder.c_str(), &folderStatus) != 0) return false;
    const mode_t shared = S_ISVTX | S_IWOTH;
    return (folderStatus.st_mode & shared) != shared || folderStatus.st_uid == linkStatus.st_uid;
}

}  // namespace

namespace platform {
namespace steps {

// Every symbolic link on the name's last component followed, as opening it
// would; a dangling link gives the name it points to, where the file is
// then created. A chain of more than 40 links (a loop among them) is
// refused, as opening refuses it (ELOOP). (Links in the folders on the way
// are the system's to follow, with its own rules, when the files are
// created and renamed.)
std::optional<std::string> followLinks(const std::string& name) {
    std::string path = name;
    for (int followed = 0;; ++followed) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
        if (followed == kMostLinks || !mayFollow(path, status)) return std::nullopt;
        std::vector<char> link(PATH_MAX + 1);
        const ssize_t length = ::readlink(path.c_str(), link.data(), PATH_MAX);
        if (length <= 0) return path;
        const std::string pointed(link.data(), static_cast<std::size_t>(length));
        path = pointed[0] == '/' ? pointed : folderOf(path) + pointed;
    }
}

}  // namespace steps
}  // namespace platform
