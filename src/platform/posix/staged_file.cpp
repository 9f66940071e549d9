#include "platform/staged_file.hpp"

#include <cerrno>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/replacement_steps.hpp"
#include "platform/signals.hpp"
#include "platform/temporary_registry.hpp"
#include "platform/write_failure.hpp"

namespace {

[[noreturn]] void fail(const std::string& fileName, platform::WriteStep step) {
    throw platform::WriteFailure(fileName, step);
}

std::string directoryOf(const std::string& path) {
    const std::string::size_type slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// `name` with every symbolic link on its last component followed, as
// opening it would: the file that gets replaced. A dangling link gives the
// name it points to, where the file is then created.
std::string followLinks(const std::string& name) {
    std::string path = name;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
        std::vector<char> link(PATH_MAX + 1);
        const ssize_t length = ::readlink(path.c_str(), link.data(), PATH_MAX);
        if (length <= 0) return path;
        const std::string pointed(link.data(), static_cast<std::size_t>(length));
        path = pointed[0] == '/' ? pointed : directoryOf(path) + pointed;
    }
    return path;  // a loop of links: creating the file there fails as opening would
}

// The permission bits for the new file: those of the file it replaces, or
// those a newly created file gets (0666 less the umask).
mode_t permissionsFor(const std::string& target) {
    struct stat status {};
    if (::stat(target.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        return status.st_mode & 0777;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool writeAll(int fd, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// A temporary file that is removed when this object goes, unless kept;
// remembered meanwhile so that a signal removes it too.
struct TemporaryFile {
    std::string name;
    int fd = -1;
    bool kept = false;
    ~TemporaryFile() {
        if (fd >= 0) ::close(fd);
        if (!kept && !name.empty()) {
            ::unlink(name.c_str());
            platform::forgetTemporary(name);
        }
    }
};

}  // namespace

StagedFile::StagedFile(const std::string& fileName, const void* data, std::size_t size)
    : name(fileName), target(followLinks(fileName)) {
    // A directory in the target's place could never be replaced: refuse it
    // now, before anything is written, as opening it would have.
    struct stat status {};
    if (::stat(target.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        fail(name, platform::WriteStep::Open);
    }

    // The temporary name does not grow with the target's, so any name that
    // can be created directly can be replaced this way too.
    std::string pattern = directoryOf(target) + ".glyphkiln-XXXXXX";
    TemporaryFile temporary;
    {
        const platform::HeldSignals held;  // no signal between creating and remembering it
        temporary.fd = ::mkstemp(&pattern[0]);
        if (temporary.fd < 0) fail(name, platform::WriteStep::Open);
        temporary.name = std::move(pattern);  // no allocation that could lose the file
        platform::rememberTemporary(temporary.name);
    }

    if (::fchmod(temporary.fd, permissionsFor(target)) != 0 ||
        !writeAll(temporary.fd, static_cast<const unsigned char*>(data), size)) {
        fail(name, platform::WriteStep::Write);
    }
    const int fd = temporary.fd;
    temporary.fd = -1;
    if (::close(fd) != 0) fail(name, platform::WriteStep::Write);
    temporaryName = temporary.name;
    temporary.kept = true;  // from here on this object removes it
}

StagedFile::~StagedFile() {
    if (temporaryName.empty()) return;
    ::unlink(temporaryName.c_str());
    platform::forgetTemporary(temporaryName);
}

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

std::string folderOf(const std::string& path) { return directoryOf(path); }

bool exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

// A hard link beside the target.
std::string makeBackup(const std::string& target) {
    struct stat status {};
    if (::lstat(target.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return "";
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long seed = static_cast<unsigned long long>(now.tv_nsec) ^
                              (static_cast<unsigned long long>(::getpid()) << 32);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string backup = directoryOf(target) + ".glyphkiln-";
        for (int i = 0; i < 6; ++i) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            backup += letters[(seed >> 33) % (sizeof letters - 1)];
        }
        if (::link(target.c_str(), backup.c_str()) == 0) {
            rememberTemporary(backup);
            return backup;
        }
        if (errno != EEXIST) return "";
    }
    return "";
}

// A plain rename over the target: on ext4, XFS and btrfs the new content
// reaches the disk before the new name does.
bool putInPlace(const std::string& temporary, const std::string& target) {
    return ::rename(temporary.c_str(), target.c_str()) == 0;
}

void restore(const std::string& backup, const std::string& target) {
    ::rename(backup.c_str(), target.c_str());
}

void remove(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace steps
}  // namespace platform
