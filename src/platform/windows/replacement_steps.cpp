// Names are passed to the narrow (ANSI code page) functions as the bytes
// were given, as fopen would.
#include "platform/replacement_steps.hpp"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "platform/staging_steps.hpp"
#include "platform/windows/path_parts.hpp"
#include "platform/windows/unique_handle.hpp"

namespace platform {
namespace steps {

namespace {

std::string fullPath(const std::string& path) {
    std::vector<char> full(32768);
    const DWORD length = ::GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    return length == 0 || length >= full.size() ? path : std::string(full.data(), length);
}

bool alreadyExists(DWORD error) { return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS; }

}  // namespace

// A named mutex for one folder. The name comes from the folder's identity
// (volume serial number and file index), so every spelling of the folder
// gives the same one, and nothing is created in the folder.
std::shared_ptr<void> lockCommitsInto(const std::string& directory) {
    const UniqueHandle folder = openForIdentity(directory.empty() ? "." : directory);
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

bool exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool isRegularFile(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A hard link where the file system has them, a copy otherwise.
Creation makeSecondName(const std::string& target, const std::string& backup) {
    if (::CreateHardLinkA(backup.c_str(), target.c_str(), nullptr)) return Creation::Created;
    if (alreadyExists(::GetLastError())) return Creation::NameTaken;
    if (::CopyFileA(target.c_str(), backup.c_str(), TRUE)) return Creation::Created;
    return alreadyExists(::GetLastError()) ? Creation::NameTaken : Creation::Failed;
}

// An existing target is replaced with ReplaceFile, which keeps its
// attributes and access rights (and refuses a read-only file); a new one
// is the temporary renamed. (ReplaceFile is given full paths: Wine's fails
// on relative ones.) A folder that took the name after staging is never
// replaced.
bool putInPlace(const std::string& temporary, const std::string& target) {
    if (isDirectory(target)) return false;
    if (exists(target)) {
        return ::ReplaceFileA(fullPath(target).c_str(), fullPath(temporary).c_str(), nullptr,
                              REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
    }
    return ::MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

void restore(const std::string& backup, const std::string& target) {
    ::MoveFileExA(backup.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
}

void remove(const char* path) { ::DeleteFileA(path); }

}  // namespace steps
}  // namespace platform
