// Staged files with the Windows file API. Names are passed to the narrow
// (ANSI code page) functions as the bytes were given, as fopen would.
#include "platform/staged_file.hpp"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "platform/replacement_steps.hpp"
#include "platform/signals.hpp"
#include "platform/windows/path_parts.hpp"
#include "platform/windows/temporary_registry.hpp"
#include "platform/windows/unique_handle.hpp"
#include "platform/write_failure.hpp"

namespace {

using platform::directoryOf;
using platform::UniqueHandle;

[[noreturn]] void fail(const std::string& fileName, platform::WriteStep step) {
    throw platform::WriteFailure(fileName, step);
}

bool exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool isDirectoryPath(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string fullPath(const std::string& path) {
    std::vector<char> full(32768);
    const DWORD length = ::GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    return length == 0 || length >= full.size() ? path : std::string(full.data(), length);
}

// `name`, or when it is a symbolic link to an existing file, the file it
// leads to: that one is replaced and the link stays. (A dangling link is
// replaced by the new file itself: Windows gives no way to follow it.)
std::string followLinks(const std::string& name) {
    const DWORD attributes = ::GetFileAttributesA(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return name;
    const UniqueHandle file = platform::openForIdentity(name);
    if (!file.valid()) return name;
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

// Six letters that make a free ".glyphkiln-XXXXXX" name beside a target.
class TemporaryNames {
public:
    TemporaryNames() {
        LARGE_INTEGER now{};
        ::QueryPerformanceCounter(&now);
        seed = static_cast<unsigned long long>(now.QuadPart) ^
               (static_cast<unsigned long long>(::GetCurrentProcessId()) << 32);
    }
    std::string next(const std::string& directory) {
        static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::string name = directory + ".glyphkiln-";
        for (int i = 0; i < 6; ++i) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            name += letters[(seed >> 33) % (sizeof letters - 1)];
        }
        return name;
    }

private:
    unsigned long long seed;
};

bool writeAll(HANDLE file, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!::WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

// A temporary file that is removed when this object goes, unless kept;
// remembered meanwhile so that a console control event removes it too.
struct TemporaryFile {
    std::string name;
    UniqueHandle handle;
    bool kept = false;
    ~TemporaryFile() {
        handle.reset();
        if (!kept && !name.empty()) {
            ::DeleteFileA(name.c_str());
            platform::forgetTemporary(name);
        }
    }
};

}  // namespace

StagedFile::StagedFile(const std::string& fileName, const void* data, std::size_t size)
    : name(fileName), target(followLinks(fileName)) {
    // A directory in the target's place could never be replaced: refuse it
    // now, before anything is written, as opening it would have.
    if (isDirectoryPath(target)) fail(name, platform::WriteStep::Open);

    TemporaryFile temporary;
    TemporaryNames names;
    for (int attempt = 0; attempt < 100 && !temporary.handle.valid(); ++attempt) {
        const platform::HeldSignals held;  // no control event between creating and remembering it
        std::string candidate = names.next(directoryOf(target));
        // Shared for deleting, so that the control handler can remove it while
        // it is still being written.
        temporary.handle = UniqueHandle(::CreateFileA(candidate.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        if (temporary.handle.valid()) {
            temporary.name = std::move(candidate);  // no allocation that could lose the file
            platform::rememberTemporary(temporary.name);
        } else if (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS) {
            break;
        }
    }
    if (!temporary.handle.valid()) fail(name, platform::WriteStep::Open);

    if (!writeAll(temporary.handle.get(), static_cast<const unsigned char*>(data), size) ||
        !temporary.handle.reset()) {
        fail(name, platform::WriteStep::Write);
    }
    temporaryName = temporary.name;
    temporary.kept = true;  // from here on this object removes it
}

StagedFile::~StagedFile() {
    if (temporaryName.empty()) return;
    ::DeleteFileA(temporaryName.c_str());
    platform::forgetTemporary(temporaryName);
}

namespace platform {
namespace steps {

// A named mutex for one folder. The name comes from the folder's identity
// (volume serial number and file index), so every spelling of the folder
// gives the same one, and nothing is created in the folder.
std::shared_ptr<void> lockCommitsInto(const std::string& directory) {
    const UniqueHandle folder = platform::openForIdentity(directory.empty() ? "." : directory);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!folder.valid() || !::GetFileInformationByHandle(folder.get(), &info)) return nullptr;
    char name[96];
    std::snprintf(name, sizeof name, "Local\\glyphkiln-commit-%08lx-%08lx%08lx",
                  static_cast<unsigned long>(info.dwVolumeSerialNumber),
                  static_cast<unsigned long>(info.nFileIndexHigh), static_cast<unsigned long>(info.nFileIndexLow));
    const HANDLE mutex = ::CreateMutexA(nullptr, FALSE, name);
    if (mutex == nullptr) return nullptr;
    // An abandoned mutex (its holder ended) is owned all the same.
    const DWORD result = ::WaitForSingleObject(mutex, INFINITE);
    const bool owned = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
    return std::shared_ptr<void>(mutex, [owned](void* held) {
        if (owned) ::ReleaseMutex(static_cast<HANDLE>(held));
        ::CloseHandle(static_cast<HANDLE>(held));
    });
}

std::string folderOf(const std::string& path) { return directoryOf(path); }

bool exists(const std::string& path) { return ::exists(path); }

// A hard link where the file system has them, a copy otherwise.
std::string makeBackup(const std::string& target) {
    const DWORD attributes = ::GetFileAttributesA(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "";
    TemporaryNames names;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string backup = names.next(directoryOf(target));
        if (::CreateHardLinkA(backup.c_str(), target.c_str(), nullptr) ||
            (::GetLastError() != ERROR_ALREADY_EXISTS && ::GetLastError() != ERROR_FILE_EXISTS &&
             ::CopyFileA(target.c_str(), backup.c_str(), TRUE))) {
            rememberTemporary(backup);
            return backup;
        }
        if (::GetLastError() != ERROR_ALREADY_EXISTS && ::GetLastError() != ERROR_FILE_EXISTS) return "";
    }
    return "";
}

// An existing target is replaced with ReplaceFile, which keeps its
// attributes and access rights (and refuses a read-only file); a new one
// is the temporary renamed. (ReplaceFile is given full paths: Wine's fails
// on relative ones.) A folder that took the name after staging is never
// replaced.
bool putInPlace(const std::string& temporary, const std::string& target) {
    if (isDirectoryPath(target)) return false;
    if (::exists(target)) {
        return ::ReplaceFileA(fullPath(target).c_str(), fullPath(temporary).c_str(), nullptr,
                              REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
    }
    return ::MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

void restore(const std::string& backup, const std::string& target) {
    ::MoveFileExA(backup.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
}

void remove(const std::string& path) { ::DeleteFileA(path.c_str()); }

}  // namespace steps
}  // namespace platform
