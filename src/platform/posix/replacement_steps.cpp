#include "platform/replacement_steps.hpp"

#include <cerrno>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace steps {

// An exclusive advisory lock on the folder: flock on a descriptor of it,
// released when the descriptor is closed.
std::shared_ptr<void> lockCommitsInto(const std::string& directory) {
    const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    return std::shared_ptr<void>(new int(fd), [](void* held) {
        ::close(*static_cast<int*>(held));
        delete static_cast<int*>(held);
    });
}

std::string folderOf(const std::string& path) {
    const std::string::size_type slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

bool exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

bool isRegularFile(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// A hard link beside the target.
Creation makeSecondName(const std::string& target, const std::string& backup) {
    if (::link(target.c_str(), backup.c_str()) == 0) return Creation::Created;
    return errno == EEXIST ? Creation::NameTaken : Creation::Failed;
}

// A plain rename over the target: on ext4, XFS and btrfs the new content
// reaches the disk before the new name does.
bool putInPlace(const std::string& temporary, const std::string& target) {
    return ::rename(temporary.c_str(), target.c_str()) == 0;
}

void restore(const std::string& backup, const std::string& target) {
    ::rename(backup.c_str(), target.c_str());
}

void remove(const char* path) { ::unlink(path); }

}  // namespace steps
}  // namespace platform
