// Staged files with the Windows file API. Names are passed to the narrow
// (ANSI code page) functions as the bytes were given, as fopen would.
#include "platform/staged_file.hpp"

#include <cstdio>
#include <string>
#include <vector>

#include <windows.h>

#include "platform/signals.hpp"
#include "platform/windows/path_parts.hpp"
#include "platform/windows/temporary_registry.hpp"
#include "platform/windows/unique_handle.hpp"
#include "support/failure.hpp"

namespace {

using platform::directoryOf;
using platform::UniqueHandle;

[[noreturn]] void fail(const std::string& fileName, const char* reason) {
    throw zor::Failure("can not create " + fileName + " file because " + reason);
}

bool exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool isDirectoryPath(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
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
    if (isDirectoryPath(target)) fail(name, "it could not be opened for writing");

    TemporaryFile temporary;
    TemporaryNames names;
    for (int attempt = 0; attempt < 100 && !temporary.handle.valid(); ++attempt) {
        const platform::HeldSignals held;  // no control event between creating and remembering it
        const std::string candidate = names.next(directoryOf(target));
        // Shared for deleting, so that the control handler can remove it while
        // it is still being written.
        temporary.handle = UniqueHandle(::CreateFileA(candidate.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        if (temporary.handle.valid()) {
            temporary.name = candidate;
            platform::rememberTemporary(candidate);
        } else if (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS) {
            break;
        }
    }
    if (!temporary.handle.valid()) fail(name, "it could not be opened for writing");

    if (!writeAll(temporary.handle.get(), static_cast<const unsigned char*>(data), size) ||
        !temporary.handle.reset()) {
        fail(name, "writing to it failed");
    }
    temporaryName = temporary.name;
    temporary.kept = true;  // from here on this object removes it
}

StagedFile::~StagedFile() {
    if (temporaryName.empty()) return;
    ::DeleteFileA(temporaryName.c_str());
    platform::forgetTemporary(temporaryName);
}

namespace {

// A named mutex for one folder, so that runs committing into it take turns.
// The name comes from the folder's identity (volume serial number and file
// index), so every spelling of the folder gives the same one, and nothing is
// created in the folder. Where the folder can not be opened, the commit goes
// on without.
class DirectoryLock {
public:
    explicit DirectoryLock(const std::string& directory) {
        const UniqueHandle folder = platform::openForIdentity(directory.empty() ? "." : directory);
        BY_HANDLE_FILE_INFORMATION info{};
        if (!folder.valid() || !::GetFileInformationByHandle(folder.get(), &info)) return;
        char name[96];
        std::snprintf(name, sizeof name, "Local\\glyphkiln-commit-%08lx-%08lx%08lx",
                      static_cast<unsigned long>(info.dwVolumeSerialNumber),
                      static_cast<unsigned long>(info.nFileIndexHigh), static_cast<unsigned long>(info.nFileIndexLow));
        mutex = UniqueHandle(::CreateMutexA(nullptr, FALSE, name));
        if (!mutex.valid()) return;
        // An abandoned mutex (its holder ended) is owned all the same.
        const DWORD result = ::WaitForSingleObject(mutex.get(), INFINITE);
        owned = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
    }
    ~DirectoryLock() {
        if (owned) ::ReleaseMutex(mutex.get());
    }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

private:
    UniqueHandle mutex{nullptr};
    bool owned = false;
};

// A second name for the file at `target`, beside it, so that it can be put
// back after it was replaced: a hard link where the file system has them,
// a copy otherwise. Empty when `target` is not an existing file or no
// second name could be made.
std::string backupOf(const std::string& target) {
    const DWORD attributes = ::GetFileAttributesA(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "";
    TemporaryNames names;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string backup = names.next(directoryOf(target));
        if (::CreateHardLinkA(backup.c_str(), target.c_str(), nullptr) ||
            (::GetLastError() != ERROR_ALREADY_EXISTS && ::GetLastError() != ERROR_FILE_EXISTS &&
             ::CopyFileA(target.c_str(), backup.c_str(), TRUE))) {
            platform::rememberTemporary(backup);
            return backup;
        }
        if (::GetLastError() != ERROR_ALREADY_EXISTS && ::GetLastError() != ERROR_FILE_EXISTS) return "";
    }
    return "";
}

std::string fullPath(const std::string& path) {
    std::vector<char> full(32768);
    const DWORD length = ::GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    return length == 0 || length >= full.size() ? path : std::string(full.data(), length);
}

void removeBackup(const std::string& backup) {
    if (backup.empty()) return;
    ::DeleteFileA(backup.c_str());
    platform::forgetTemporary(backup);
}

// Puts the staged content in the target's place. An existing target is
// replaced with ReplaceFile, which keeps its attributes and access rights
// (and refuses a read-only file); a new one is the temporary renamed.
// (ReplaceFile is given full paths: Wine's fails on relative ones.)
bool replaceTarget(const std::string& temporary, const std::string& target) {
    // A folder that took the name after staging is never replaced.
    if (isDirectoryPath(target)) return false;
    if (exists(target)) {
        return ::ReplaceFileA(fullPath(target).c_str(), fullPath(temporary).c_str(), nullptr,
                              REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
    }
    return ::MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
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
        const bool existed = exists(file.target);
        // The last file needs no way back: nothing is renamed after it.
        const std::string backup = i + 1 < files.size() ? backupOf(file.target) : "";
        if (!replaceTarget(file.temporaryName, file.target)) {
            removeBackup(backup);
            for (auto undo = done.rbegin(); undo != done.rend(); ++undo) {
                if (!undo->backup.empty()) {
                    ::MoveFileExA(undo->backup.c_str(), undo->file->target.c_str(), MOVEFILE_REPLACE_EXISTING);
                    platform::forgetTemporary(undo->backup);
                } else if (!undo->existed) {
                    ::DeleteFileA(undo->file->target.c_str());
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
