// The steps of staging a file, one set per platform side; the sequence
// that runs them, StagedFile's constructor, is the same everywhere
// (src/platform/staged_file.cpp). Internal to the platform layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/temporary_names.hpp"

namespace platform {
namespace steps {

// An open file as the side keeps it: a descriptor on POSIX, a HANDLE on
// Windows, carried in an integer wide enough for either.
using OpenFile = std::intptr_t;
constexpr OpenFile kNoFile = -1;

// The file that writing `name` replaces: `name` with the symbolic links at
// its end followed, as opening it would. Empty when a link on the way may
// not be followed or the links lead on without end (see the side's
// follow_links.cpp).
std::optional<std::string> followLinks(const std::string& name);

bool isDirectory(const std::string& path);

// Creates the new, empty file `path` for writing; fails with NameTaken when
// something already has that name. On Created, `file` is open on it.
Creation createNew(const std::string& path, OpenFile& file);

// Gives the new file the permission bits `target` has (or those a newly
// created file gets, when there is no `target`); false when that failed
// or `target` is there but its bits can not be read. True where the system
// keeps them on its own when replacing.
bool takePermissionsOf(OpenFile file, const std::string& target);

// Writes some of `size` (> 0) bytes; how many, 0 when it failed.
std::size_t writeSome(OpenFile file, const unsigned char* data, std::size_t size);

// Asks the system to store the file's content on disk before it returns,
// so that a name renamed onto it later never leads to content a power cut
// lost; false when that failed.
bool flush(OpenFile file);

// False when closing failed (the data may not have been stored).
bool close(OpenFile file);

// A number that differs between processes and between runs, to start the
// temporary names from.
unsigned long long nameSeed();

}  // namespace steps
}  // namespace platform
