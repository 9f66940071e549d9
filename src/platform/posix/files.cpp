/*
 * POSIX answers to the file questions: identity through stat's device and inode, and whole reads
 * through open, fstat and a read loop that grows its buffer with growFileBytes.
 */
#include "platform/files.hpp"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool isDirectory(std::FILE* stream) {
    struct stat status {};
    return ::fstat(::fileno(stream), &status) == 0 && S_ISDIR(status.st_mode);
}

bool sameFile(const std::string& first, const std::string& second) {
    struct stat a {}, b {};
    // Both names must exist; an equal device and inode mean one file, whatever the names.
    return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

namespace {

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

bool readRegularFile(const std::string& path, FileBytes& bytes) {
    // Cleared first, so a false return leaves no bytes.
    bytes = {};
    // Without O_NONBLOCK, opening a pipe would wait for a writer.
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    struct stat status {};
    if (file.fd < 0 || ::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode)) return false;
    // The size is a hint: the file may shrink or grow while it is read.
    std::size_t capacity = 0;
    // One byte beyond the reported size, so an unchanged file reaches its zero-length end read
    // without growing again.
    growFileBytes(bytes, capacity, static_cast<std::size_t>(status.st_size) + 1);
    for (;;) {
        if (bytes.size == capacity) growFileBytes(bytes, capacity, capacity + 1);
        const ssize_t n = ::read(file.fd, bytes.data.get() + bytes.size, capacity - bytes.size);
        if (n == 0) return true;
        if (n < 0) {
            // Interrupted by a signal, so the read is tried again.
            if (errno == EINTR) continue;
            return false;
        }
        bytes.size += static_cast<std::size_t>(n);
    }
}

}  // namespace platform
