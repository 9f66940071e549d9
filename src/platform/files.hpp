// Questions about files that the standard library does not answer the same
// way on every system, and reading a file whole.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// True when `stream` was opened on a directory, which some systems allow
// for reading although nothing can be read from it as text.
bool isDirectory(std::FILE* stream);

// True when both names lead to one existing file (through links, relative
// paths or different spellings); false when either does not exist.
bool sameFile(const std::string& first, const std::string& second);

// Reads the regular file `path` completely into `bytes`. False, without
// waiting or reading without end, when `path` names anything else (a
// directory, a pipe, a device) or can not be opened or read.
bool readRegularFile(const std::string& path, std::vector<unsigned char>& bytes);

}  // namespace platform
