// Putting staged files in place as one step, over the platform's steps.
#include <string>
#include <vector>

#include "platform/replacement_steps.hpp"
#include "platform/signals.hpp"
#include "platform/staged_file.hpp"
#include "platform/temporary_names.hpp"
#include "platform/temporary_registry.hpp"
#include "platform/write_failure.hpp"

namespace {

// A second name for the file at `target`, beside it and remembered as a
// temporary, so that it can be put back after it was replaced. Empty when
// `target` is not an existing file or no second name can be made.
std::string makeBackup(const std::string& target) {
    namespace steps = platform::steps;
    if (!steps::isRegularFile(target)) return "";
    return platform::createTemporaryBeside(steps::folderOf(target), [&target](const std::string& backup) {
        return steps::makeSecondName(target, backup);
    });
}

void removeBackup(const std::string& backup) {
    if (backup.empty()) return;
    platform::steps::remove(backup.c_str());
    platform::forgetTemporary(backup);
}

}  // namespace

void commitTogether(const std::vector<StagedFile*>& files) {
    namespace steps = platform::steps;
    if (files.empty()) return;
    const platform::HeldSignals held;
    const std::shared_ptr<void> lock = steps::lockCommitsInto(steps::folderOf(files.front()->name));

    struct Done {
        StagedFile* file;
        std::string backup;  // the previous content, or empty when there was none
        bool existed;
    };
    // Once a file is in place, the commit either finishes or puts every
    // file back, also when it ends by an exception (running out of memory
    // for a backup's name, say): the undoing lives in a destructor.
    struct Undo {
        std::vector<Done> done;
        bool finished = false;
        ~Undo() {
            if (finished) return;
            for (auto undo = done.rbegin(); undo != done.rend(); ++undo) {
                if (!undo->backup.empty()) {
                    platform::steps::restore(undo->backup, undo->file->target);
                    platform::forgetTemporary(undo->backup);
                } else if (!undo->existed) {
                    platform::steps::remove(undo->file->target.c_str());
                }
            }
        }
    } undo;
    undo.done.reserve(files.size());  // no allocation between a rename and its record
    for (std::size_t i = 0; i < files.size(); ++i) {
        StagedFile& file = *files[i];
        const bool existed = steps::exists(file.target);
        // The last file needs no way back: nothing is put in place after it.
        std::string backup = i + 1 < files.size() ? makeBackup(file.target) : "";
        if (!steps::putInPlace(file.temporaryName, file.target)) {
            removeBackup(backup);
            throw platform::WriteFailure(file.name, platform::WriteStep::PutInPlace);
        }
        platform::forgetTemporary(file.temporaryName);
        file.temporaryName.clear();
        undo.done.push_back({&file, std::move(backup), existed});
    }
    undo.finished = true;
    for (const Done& d : undo.done) removeBackup(d.backup);
}

void replaceFileContents(const std::string& fileName, const void* data, std::size_t size) {
    StagedFile file(fileName, data, size);
    commitTogether({&file});
}
