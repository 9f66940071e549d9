// Replacing files only once their new content is completely written: the
// platform's file replacement, used by the output writers.
//
// A staged file is written to a temporary file beside its target and
// renamed over the target only on commit, so the target always holds either
// its old or its new content, never a part. What a user set up at the name
// stays: when the name is a symbolic link, the file it points to is
// replaced (or created, when the link dangles) and the link stays; a
// replaced file keeps its permission bits. Other hard links to a replaced
// file keep the old content. A link that may not be followed (on POSIX:
// one in a sticky folder everyone may write to, belonging to neither the
// folder's owner nor the user running) and a chain of links without end
// are refused at the Open step. The new content is flushed to disk before
// it gets the target's name.
//
// Failures are platform::WriteFailure (platform/write_failure.hpp): the file
// as the caller named it and the step that failed.
// Temporary files never outlive a failure, and a signal that ends the run
// removes them too (see platform/signals.hpp).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/write_failure.hpp"

class StagedFile {
public:
    // Writes `size` bytes of `data` to a temporary file beside the file
    // `fileName` names and closes it.
    StagedFile(const std::string& fileName, const void* data, std::size_t size);
    // Removes the temporary file unless it was committed.
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    const std::string& fileName() const { return name; }
    // The file the commit replaces: the name with its links followed.
    const std::string& targetName() const { return target; }

private:
    friend void commitTogether(const std::vector<StagedFile*>& files);

    std::string name;           // as the caller gave it
    std::string target;         // the file replaced: `name` with its links followed
    std::string temporaryName;  // beside `target`; empty once committed
};

// Renames each staged file over its target, in order, as one step.
// Concurrent runs committing into the same directory take turns; the wait
// for the turn holds no signals, so a signal ends it with nothing replaced.
// Before the first rename, every target but the last that exists gets a
// second name (a hard link, else a copy); when one can not be made, nothing
// is replaced and it fails at the Open step of that file. From the first
// rename to the last, signals that would end the run wait; when a rename
// fails, the files renamed before it get their previous content back (or
// are removed when they did not exist), so no target changes; then it
// fails with the message of the file that could not be renamed.
void commitTogether(const std::vector<StagedFile*>& files);

// Stages and commits one file.
void replaceFileContents(const std::string& fileName, const void* data, std::size_t size);
