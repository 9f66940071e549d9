// Questions about files that the standard library does not answer the same
// way on every system, and reading a file whole.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

namespace platform {

// True when `stream` was opened on a directory, which some systems allow
// for reading although nothing can be read from it as text.
bool isDirectory(std::FILE* stream);

// True when both names lead to one existing file (through links, relative
// paths or different spellings); false when either does not exist.
bool sameFile(const std::string& first, const std::string& second);

// A file's bytes, read whole. Not a vector: a vector would first fill the
// memory with zeros that the read then overwrites.
struct FileBytes {
    std::unique_ptr<unsigned char[]> data;
    std::size_t size = 0;  // bytes of `data` that hold the file
};

// Reads the regular file `path` completely into `bytes`. False, without
// waiting or reading without end, when `path` names anything else (a
// directory, a pipe, a device) or can not be opened or read.
bool readRegularFile(const std::string& path, FileBytes& bytes);

// Makes room for `needed` bytes in `bytes` (of `capacity`), keeping its
// first `bytes.size`; the new capacity is at least twice the old one.
void growFileBytes(FileBytes& bytes, std::size_t& capacity, std::size_t needed);

}  // namespace platform
