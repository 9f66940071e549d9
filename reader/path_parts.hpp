// Where the folder part of a file name ends, by the rule of the system the
// reader is built for.
#pragma once

#include <string>

namespace glyphkiln::detail {

// The position just past the folder part of `path`: past its last
// separator, or 0 when it has none. On POSIX systems only "/" separates
// (a "\" is an ordinary character of a name); on Windows "/" and "\" do,
// and a leading drive ("C:fonts.ovx") is a folder part too.
std::size_t folderPartLength(const std::string& path);

}  // namespace glyphkiln::detail
