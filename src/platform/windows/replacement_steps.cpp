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

// Older headers declare it only for newer Windows versions; the flag is
// older than every version the program runs on.
#ifndef COPY_FILE_NO_BUFFERING
#define COPY_FILE_NO_BUFFERING 0x00001000
#endif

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

bool exists(const std::string& path) {
    if (::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD error = ::GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

// A hard link where the file system has them, a copy otherwise. The copy
// keeps the attributes, and is written past the system's cache
// (unbuffered), so its content is on disk when it is made.
Creation makeSecondName(const std::string& target, const std::string& backup) {
    if (::CreateHardLinkA(backup.c_str(), target.c_str(), nullptr)) return Creation::Created;
    if (alreadyExists(::GetLastError())) return Creation::NameTaken;
    if (::CopyFileExA(target.c_str(), backup.c_str(), nullptr, nullptr, nullptr,
                      COPY_FILE_FAIL_IF_EXISTS | COPY_FILE_NO_BUFFERING)) {
        return Creation::Created;
    }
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

bool restore(const std::string& backup, const std::string& target) {
    return ::MoveFileExA(backup.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

// Windows offers no plain way to flush a folder's entries (FlushFileBuffers
// on a folder needs a handle opened for writing to it); the renames reach
// the disk when the system writes its file system's metadata.
void flushFolder(const std::string&) {}

void remove(const char* path) { ::DeleteFileA(path); }

}  // namespace steps
}  // namespace platform
