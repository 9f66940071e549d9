// What kind of file an open stream reads from.
#pragma once

#include <cstdio>

namespace platform {

// True when `stream` was opened on a directory, which some systems allow
// for reading although nothing can be read from it as text.
bool isDirectory(std::FILE* stream);

}  // namespace platform
