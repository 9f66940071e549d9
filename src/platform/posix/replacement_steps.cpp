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
// released when the descriptor is closed. A signal that interrupts the
// wait without ending the run (one whose handler returns) waits again.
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
    return ::lstat(path.c_str(), &status) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

namespace {

// A descriptor closed when this goes.
struct Descriptor {
    int fd;
    explicit Descriptor(int opened) : fd(opened) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

bool copyContent(int from, int to) {
    unsigned char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        for (ssize_t put = 0; put < got;) {
            const ssize_t written = ::write(to, buffer + put, static_cast<std::size_t>(got - put));
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return false;
            put += written;
        }
    }
}

// A copy of the regular file `target` at the new name `backup`, with the
// same permission bits, flushed to disk: restoring it puts it in place of
// the user's file.
Creation copyAside(const std::string& target, const std::string& backup) {
    const Descriptor from(::open(target.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (from.fd < 0 || ::fstat(from.fd, &status) != 0 || !S_ISREG(status.st_mode)) return Creation::Failed;
    const Descriptor to(::open(backup.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (to.fd < 0) return errno == EEXIST ? Creation::NameTaken : Creation::Failed;
    const bool copied = copyContent(from.fd, to.fd) && ::fchmod(to.fd, status.st_mode & 0777) == 0 &&
                        ::fsync(to.fd) == 0;
    if (copied) return Creation::Created;
    ::unlink(backup.c_str());  // made here and not remembered yet: nothing else would remove it
    return Creation::Failed;
}

}  // namespace

// A hard link beside the target; where the system refuses one (a file
// system without hard links, fs.protected_hardlinks for another user's
// file), a copy.
Creation makeSecondName(const std::string& target, const std::string& backup) {
    if (::link(target.c_str(), backup.c_str()) == 0) return Creation::Created;
    if (errno == EEXIST) return Creation::NameTaken;
    return copyAside(target, backup);
}

// A plain rename over the target. The new content was flushed to disk
// before (the staging step), so whatever name survives a power cut leads
// to whole content.
bool putInPlace(const std::string& temporary, const std::string& target) {
    return ::rename(temporary.c_str(), target.c_str()) == 0;
}

bool restore(const std::string& backup, const std::string& target) {
    return ::rename(backup.c_str(), target.c_str()) == 0;
}

// Some file systems refuse fsync on a folder (EINVAL); the renames are
// made all the same.
void flushFolder(const std::string& directory) {
    const Descriptor folder(::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd >= 0) ::fsync(folder.fd);
}

void remove(const char* path) { ::unlink(path); }

}  // namespace steps
}  // namespace platform
