// The steps of putting staged files in place, one set per platform side;
// the sequence that runs them, commitTogether, is the same everywhere
// (src/platform/commit_together.cpp). Internal to the platform layer.
#pragma once

#include <memory>
#include <string>

#include "platform/temporary_names.hpp"

namespace platform {
namespace steps {

// Holds an exclusive lock for commits into `directory` until the returned
// object goes; no file is created for it. Holds nothing where the folder
// can not be locked: the commit goes on without.
std::shared_ptr<void> lockCommitsInto(const std::string& directory);

// The folder part of `path`, with its last separator; empty for none.
std::string folderOf(const std::string& path);

bool exists(const std::string& path);

// True when `path` names an existing file (not a folder) itself, not
// through a link: one that can get a second name.
bool isRegularFile(const std::string& path);

// Gives the file at `target` the second name `backup`, so that it can be
// put back after it was replaced (a hard link, or a copy where the file
// system has none).
Creation makeSecondName(const std::string& target, const std::string& backup);

// Puts the completed temporary file in the place of `target`; false when
// it can not.
bool putInPlace(const std::string& temporary, const std::string& target);

// Puts `backup` back at `target`, replacing what is there.
void restore(const std::string& backup, const std::string& target);

// Removes the file `path`, if it is there. Async-signal-safe: the code that
// ends a run on a signal calls it.
void remove(const char* path);

}  // namespace steps
}  // namespace platform
