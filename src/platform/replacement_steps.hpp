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
// can not be locked: the commit goes on without. Waits as long as another
// process holds the lock; the caller holds no signals meanwhile, so a
// signal that ends the run ends the wait too.
std::shared_ptr<void> lockCommitsInto(const std::string& directory);

// The folder part of `path`, with its last separator; empty for none.
std::string folderOf(const std::string& path);

// True when something has the name `path`, and also when that can not be
// told (any failure but the name's absence): such a target is treated as
// one whose content must be kept.
bool exists(const std::string& path);

// Gives the file at `target` the second name `backup`, so that it can be
// put back after it was replaced: a hard link, or where the system refuses
// one, a copy with the same permission bits, its content flushed to disk.
// Failed when neither can be made (a folder at `target`, say).
Creation makeSecondName(const std::string& target, const std::string& backup);

// Puts the completed temporary file in the place of `target`; false when
// it can not.
bool putInPlace(const std::string& temporary, const std::string& target);

// Puts `backup` back at `target`, replacing what is there; false when it
// could not (the backup then keeps the old content under its own name).
bool restore(const std::string& backup, const std::string& target);

// Asks the system to store the renames made in `directory` on disk; where
// it can not (a folder that can not be flushed), the files are in place
// all the same and nothing is reported.
void flushFolder(const std::string& directory);

// Removes the file `path`, if it is there. Async-signal-safe: the code that
// ends a run on a signal calls it.
void remove(const char* path);

}  // namespace steps
}  // namespace platform
