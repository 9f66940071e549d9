#include "platform/staging_steps.hpp"

#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace platform {
namespace steps {

bool isDirectory(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Readable and writable by its owner only, until it gets its permissions.
Creation createNew(const std::string& path, OpenFile& file) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        file = fd;
        return Creation::Created;
    }
    return errno == EEXIST ? Creation::NameTaken : Creation::Failed;
}

// Those of the file it replaces, or those a newly created file gets (0666
// less the umask).
bool takePermissionsOf(OpenFile file, const std::string& target) {
    struct stat status {};
    mode_t permissions = 0;
    const bool found = ::stat(target.c_str(), &status) == 0;
    // A target that is there but can not be looked at (an I/O error, say):
    // its bits are unknown, and a guess would change them.
    if (!found && errno != ENOENT && errno != ENOTDIR) return false;
    if (found && S_ISREG(status.st_mode)) {
        permissions = status.st_mode & 0777;
    } else {
        // The umask can only be read by setting it: threads of this process
        // that stage files at once take turns, so that none reads the 0 set
        // here, nor puts it back.
        static std::mutex umaskTurns;
        const std::lock_guard<std::mutex> turn(umaskTurns);
        const mode_t mask = ::umask(0);
        ::umask(mask);
        permissions = 0666 & ~mask;
    }
    return ::fchmod(static_cast<int>(file), permissions) == 0;
}

std::size_t writeSome(OpenFile file, const unsigned char* data, std::size_t size) {
    for (;;) {
        const ssize_t written = ::write(static_cast<int>(file), data, size);
        if (written >= 0) return static_cast<std::size_t>(written);
        if (errno != EINTR) return 0;
    }
}

bool flush(OpenFile file) { return ::fsync(static_cast<int>(file)) == 0; }

bool close(OpenFile file) { return ::close(static_cast<int>(file)) == 0; }

unsigned long long nameSeed() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<unsigned long long>(now.tv_nsec) ^ (static_cast<unsigned long long>(now.tv_sec) << 20) ^
           (static_cast<unsigned long long>(::getpid()) << 32);
}

}  // namespace steps
}  // namespace platform
