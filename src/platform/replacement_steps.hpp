// The steps of putting staged files in place, one set per platform side;
// the sequence that runs them, commitTogether, is the same everywhere
// (src/platform/commit_together.cpp). Internal to the platform layer.
#pragma once

#include <memory>
#include <string>

namespace platform {
namespace steps {

// Holds an exclusive lock for commits into `directory` until the returned
// object goes; no file is created for it. Holds nothing where the folder
// can not be locked: the commit goes on without.
std::shared_ptr<void> lockCommitsInto(const std::string& directory);

// The folder part of `path`, with its last separator; empty for none.
std::string folderOf(const std::string& path);

bool exists(const std::string& path);

// A second name for the file at `target`, beside it and remembered as a
// temporary, so that it can be put back after it was replaced. Empty when
// `target` is not an existing file or no second name can be made.
std::string makeBackup(const std::string& target);

// Puts the completed temporary file in the place of `target`; false when
// it can not.
bool putInPlace(const std::string& temporary, const std::string& target);

// Puts `backup` back at `target`, replacing what is there.
void restore(const std::string& backup, const std::string& target);

// Removes the file `path`, if it is there.
void remove(const std::string& path);

}  // namespace steps
}  // namespace platform
