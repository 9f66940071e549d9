// Putting staged files in place as one step, over the platform's steps.
#include <string>
#include <utility>
#include <vector>

#include "platform/temporary_registry.hpp"
#include "platform/replacement_steps.hpp"
#include "platform/signals.hpp"
#include "platform/staged_file.hpp"
#include "support/failure.hpp"

namespace {

void removeBackup(const std::string& backup) {
    if (backup.empty()) return;
    platform::steps::remove(backup);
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
    std::vector<Done> done;
    // Reserved first: once a file is in place, recording it must not fail.
    done.reserve(files.size());
    // Puts back every file already put in place, the last first.
    const auto rollBack = [&done] {
        for (auto undo = done.rbegin(); undo != done.rend(); ++undo) {
            if (!undo->backup.empty()) {
                steps::restore(undo->backup, undo->file->target);
                platform::forgetTemporary(undo->backup);
            } else if (!undo->existed) {
                steps::remove(undo->file->target);
            }
        }
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        StagedFile& file = *files[i];
        const bool existed = steps::exists(file.target);
        std::string backup;
        // The last file needs no way back: nothing is put in place after it.
        // Making a backup can run out of memory after earlier files are in place.
        try {
            if (i + 1 < files.size()) backup = steps::makeBackup(file.target);
        } catch (...) {
            rollBack();
            throw;
        }
        if (!steps::putInPlace(file.temporaryName, file.target)) {
            removeBackup(backup);
            rollBack();
            throw zor::Failure("can not create " + file.name +
                               " file because it could not be opened for writing");
        }
        platform::forgetTemporary(file.temporaryName);
        file.temporaryName.clear();
        done.push_back({&file, std::move(backup), existed});
    }
    for (const Done& d : done) removeBackup(d.backup);
}

void replaceFileContents(const std::string& fileName, const void* data, std::size_t size) {
    StagedFile file(fileName, data, size);
    commitTogether({&file});
}
