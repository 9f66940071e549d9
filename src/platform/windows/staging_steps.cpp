// Names are passed to the narrow (ANSI code page) functions as the bytes
// were given, as fopen would.
#include "platform/staging_steps.hpp"

#include <windows.h>

namespace platform {
namespace steps {

namespace {

HANDLE handleOf(OpenFile file) { return reinterpret_cast<HANDLE>(file); }

}  // namespace

bool isDirectory(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Shared for deleting, so that the control handler can remove it while it
// is still being written.
Creation createNew(const std::string& path, OpenFile& file) {
    const HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        file = reinterpret_cast<OpenFile>(handle);
        return Creation::Created;
    }
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? Creation::NameTaken : Creation::Failed;
}

// ReplaceFile gives the new file the replaced one's attributes and access
// rights (putInPlace); a new file gets the folder's.
bool takePermissionsOf(OpenFile, const std::string&) { return true; }

std::size_t writeSome(OpenFile file, const unsigned char* data, std::size_t size) {
    const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    return ::WriteFile(handleOf(file), data, chunk, &written, nullptr) ? written : 0;
}

bool flush(OpenFile file) { return ::FlushFileBuffers(handleOf(file)) != 0; }

bool close(OpenFile file) { return ::CloseHandle(handleOf(file)) != 0; }

unsigned long long nameSeed() {
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    return static_cast<unsigned long long>(now.QuadPart) ^
           (static_cast<unsigned long long>(::GetCurrentProcessId()) << 32);
}

}  // namespace steps
}  // namespace platform
