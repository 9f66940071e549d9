// Putting staged files in place as one step, over the platform's steps.
#include <algorithm>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/replacement_steps.hpp"
#include "platform/signals.hpp"
#include "platform/staged_file.hpp"
#include "platform/temporary_names.hpp"
#include "platform/temporary_registry.hpp"
#include "platform/write_failure.hpp"

namespace {

namespace steps = platform::steps;

// One file of the commit: what its target held before, and how to get
// that back.
struct Replacement {
    StagedFile* file;
    bool existed;         // something had the target's name before the commit
    std::string backup;   // a second name of the previous content; empty when none is kept
    bool inPlace = false; // the staged file has replaced the target
};

// A second name for the existing file at `target`, beside it and
// remembered as a temporary; empty when none can be made.
std::string makeBackup(const std::string& target) {
    return platform::createTemporaryBeside(steps::folderOf(target), [&target](const std::string& backup) {
        return steps::makeSecondName(target, backup);
    });
}

// The commit's files, in order. When it ends, however it ends, the backups
// still under their own names go, except one whose file was replaced and
// could not be put back: that one keeps the old content and stays
// (forgotten, so that no signal removes it either).
struct Replacements {
    std::vector<Replacement> list;
    bool finished = false;
    ~Replacements() {
        for (Replacement& replacement : list) {
            if (replacement.backup.empty()) continue;
            if (finished || !replacement.inPlace) steps::remove(replacement.backup.c_str());
            platform::forgetTemporary(replacement.backup);
        }
    }
};

// Once a file is in place, the commit either finishes or puts every file
// back, also when it ends by an exception: the undoing lives in a
// destructor.
struct Rollback {
    std::vector<Replacement>& list;
    bool finished = false;
    ~Rollback() {
        if (finished) return;
        for (auto undo = list.rbegin(); undo != list.rend(); ++undo) {
            if (!undo->inPlace) continue;
            if (!undo->backup.empty()) {
                if (steps::restore(undo->backup, undo->file->targetName())) {
                    undo->inPlace = false;  // the backup's name is gone with it
                    platform::forgetTemporary(undo->backup);
                    undo->backup.clear();
                }
            } else if (!undo->existed) {
                steps::remove(undo->file->targetName().c_str());
            }
        }
    }
};

}  // namespace

void commitTogether(const std::vector<StagedFile*>& files) {
    if (files.empty()) return;
    // No signal is held while waiting: a run ended then has replaced
    // nothing, and the signal's handler removes its temporaries.
    const std::shared_ptr<void> lock = steps::lockCommitsInto(steps::folderOf(files.front()->name));

    // Every way back is made before the first rename. The last file needs
    // none: nothing is put in place after it. When a way back can not be
    // made, nothing is replaced.
    Replacements replacements;
    replacements.list.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        StagedFile& file = *files[i];
        replacements.list.push_back({&file, steps::exists(file.target), ""});
        Replacement& replacement = replacements.list.back();
        if (replacement.existed && i + 1 < files.size()) {
            replacement.backup = makeBackup(file.target);
            if (replacement.backup.empty()) throw platform::WriteFailure(file.name, platform::WriteStep::Open);
        }
    }

    {
        // From the first rename to the last, or to the end of the rollback,
        // signals that would end the run wait.
        const platform::HeldSignals held;
        Rollback rollback{replacements.list};
        for (Replacement& replacement : replacements.list) {
            StagedFile& file = *replacement.file;
            if (!steps::putInPlace(file.temporaryName, file.target)) {
                throw platform::WriteFailure(file.name, platform::WriteStep::PutInPlace);
            }
            replacement.inPlace = true;
            platform::forgetTemporary(file.temporaryName);
            file.temporaryName.clear();
        }
        rollback.finished = true;
        replacements.finished = true;
    }
    // The renames stored on disk too, before the run reports success. Only
    // that: the files are in place, so running out of memory for a folder's
    // name skips the flush rather than failing a finished commit.
    try {
        std::vector<std::string> flushed;  // each folder once: an export puts hundreds of files into one
        for (const Replacement& replacement : replacements.list) {
            std::string folder = steps::folderOf(replacement.file->targetName());
            if (std::find(flushed.begin(), flushed.end(), folder) != flushed.end()) continue;
            steps::flushFolder(folder);
            flushed.push_back(std::move(folder));
        }
    } catch (const std::bad_alloc&) {
    }
}

void replaceFileContents(const std::string& fileName, const void* data, std::size_t size) {
    StagedFile file(fileName, data, size);
    commitTogether({&file});
}
