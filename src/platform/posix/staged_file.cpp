#include "platform/staged_file.hpp"

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/posix/temporary_registry.hpp"
#include "platform/signals.hpp"
#include "support/failure.hpp"

namespace {

[[noreturn]] void fail(const std::string& fileName, const char* reason) {
    throw zor::Failure("can not create " + fileName + " file because " + reason);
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
        fail(name, "it could not be opened for writing");
    }

    // The temporary name does not grow with the target's, so any name that
    // can be created directly can be replaced this way too.
    std::string pattern = directoryOf(target) + ".glyphkiln-XXXXXX";
    TemporaryFile temporary;
    {
        const platform::HeldSignals held;  // no signal between creating and remembering it
        temporary.fd = ::mkstemp(&pattern[0]);
        if (temporary.fd < 0) fail(name, "it could not be opened for writing");
        temporary.name = pattern;
        platform::rememberTemporary(temporary.name);
    }

    if (::fchmod(temporary.fd, permissionsFor(target)) != 0 ||
        !writeAll(temporary.fd, static_cast<const unsigned char*>(data), size)) {
        fail(name, "writing to it failed");
    }
    const int fd = temporary.fd;
    temporary.fd = -1;
    if (::close(fd) != 0) fail(name, "writing to it failed");
    temporaryName = temporary.name;
    temporary.kept = true;  // from here on this object removes it
}

StagedFile::~StagedFile() {
    if (temporaryName.empty()) return;
    ::unlink(temporaryName.c_str());
    platform::forgetTemporary(temporaryName);
}

namespace {

// An exclusive advisory lock on a directory, so that runs committing into
// it take turns. No file is created for it. Where the directory can not be
// locked, the commit goes on without.
class DirectoryLock {
public:
    explicit DirectoryLock(const std::string& directory) {
        fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return;
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~DirectoryLock() {
        if (fd >= 0) ::close(fd);  // closing releases the lock
    }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

private:
    int fd = -1;
};

// A second name for the file at `target`, beside it, so that it can be put
// back after it was replaced. Empty when `target` does not exist or can not
// be linked (then there is nothing, or no way, to put back).
std::string linkBackup(const std::string& target) {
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
            platform::rememberTemporary(backup);
            return backup;
        }
        if (errno != EEXIST) return "";
    }
    return "";
}

void removeBackup(const std::string& backup) {
    if (backup.empty()) return;
    ::unlink(backup.c_str());
    platform::forgetTemporary(backup);
}

}  // namespace

void commitTogether(const std::vector<StagedFile*>& files) {
    if (files.empty()) return;
    const platform::HeldSignals held;
    const DirectoryLock lock(directoryOf(files.front()->name));

    struct Done {
        StagedFile* file;
        std::string backup;  // the previous content, or empty when there was none
        bool existed;
    };
    std::vector<Done> done;
    for (std::size_t i = 0; i < files.size(); ++i) {
        StagedFile& file = *files[i];
        struct stat status {};
        const bool existed = ::lstat(file.target.c_str(), &status) == 0;
        // The last file needs no way back: nothing is renamed after it.
        const std::string backup = i + 1 < files.size() ? linkBackup(file.target) : "";
        if (::rename(file.temporaryName.c_str(), file.target.c_str()) != 0) {
            removeBackup(backup);
            for (auto undo = done.rbegin(); undo != done.rend(); ++undo) {
                if (!undo->backup.empty()) {
                    ::rename(undo->backup.c_str(), undo->file->target.c_str());
                    platform::forgetTemporary(undo->backup);
                } else if (!undo->existed) {
                    ::unlink(undo->file->target.c_str());
                }
            }
            fail(file.name, "it could not be opened for writing");
        }
        platform::forgetTemporary(file.temporaryName);
        file.temporaryName.clear();
        done.push_back({&file, backup, existed});
    }
    for (const Done& d : done) removeBackup(d.backup);
}

void replaceFileContents(const std::string& fileName, const void* data, std::size_t size) {
    StagedFile file(fileName, data, size);
    commitTogether({&file});
}
