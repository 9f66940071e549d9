/*
 * Answers questions about files through Windows handles: whether an open stream is a folder,
 * whether two names reach one file, and the whole content of a regular file. Identity is the
 * volume serial number with the file index, so two spellings of one file compare equal.
 * readRegularFile grows its buffer while reading, so the size found at opening only guides the
 * first allocation.
 */
#include "platform/files.hpp"

#include <io.h>

#include <windows.h>

#include "platform/windows/unique_handle.hpp"

namespace platform {

bool isDirectory(std::FILE* stream) {
    // A stream with no underlying handle gives INVALID_HANDLE_VALUE here and counts as no
    // directory.
    const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
    BY_HANDLE_FILE_INFORMATION info{};
    return handle != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(handle, &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool sameFile(const std::string& first, const std::string& second) {
    const UniqueHandle a = openForIdentity(first);
    const UniqueHandle b = openForIdentity(second);
    BY_HANDLE_FILE_INFORMATION infoA{}, infoB{};
    return a.valid() && b.valid() && ::GetFileInformationByHandle(a.get(), &infoA) &&
           ::GetFileInformationByHandle(b.get(), &infoB) &&
           infoA.dwVolumeSerialNumber == infoB.dwVolumeSerialNumber &&
           infoA.nFileIndexHigh == infoB.nFileIndexHigh && infoA.nFileIndexLow == infoB.nFileIndexLow;
}

bool readRegularFile(const std::string& path, FileBytes& bytes) {
    bytes = {};
    // Opening a directory this way fails; a pipe or a device opens without
    // waiting, and is refused by its type before anything is read.
    const UniqueHandle file(::CreateFileA(path.c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file.valid() || ::GetFileType(file.get()) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(file.get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    // The size is a hint: the file may shrink or grow while it is read.
    const unsigned long long size = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    std::size_t capacity = 0;
    // One byte past the size, so a file that kept its size ends with a zero-byte read without
    // another growth: a 10-byte file gets room for at least 11, reads 10, then reads 0.
    growFileBytes(bytes, capacity, static_cast<std::size_t>(size) + 1);
    for (;;) {
        if (bytes.size == capacity) growFileBytes(bytes, capacity, capacity + 1);
        const std::size_t wanted = capacity - bytes.size;
        DWORD n = 0;
        if (!::ReadFile(file.get(), bytes.data.get() + bytes.size,
                        wanted > 0x40000000u ? 0x40000000u : static_cast<DWORD>(wanted), &n, nullptr)) {
            return false;
        }
        // A successful read of zero bytes is the end of the file.
        if (n == 0) return true;
        bytes.size += n;
    }
}

}  // namespace platform
