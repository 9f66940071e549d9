// Staging a file, over the platform's steps.
#include "platform/staged_file.hpp"

#include <optional>
#include <string>
#include <utility>

#include "platform/replacement_steps.hpp"
#include "platform/staging_steps.hpp"
#include "platform/temporary_file.hpp"
#include "platform/temporary_names.hpp"
#include "platform/temporary_registry.hpp"
#include "platform/write_failure.hpp"

namespace {

namespace steps = platform::steps;

[[noreturn]] void fail(const std::string& fileName, platform::WriteStep step) {
    throw platform::WriteFailure(fileName, step);
}

bool writeAll(steps::OpenFile file, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        const std::size_t written = steps::writeSome(file, data, size);
        if (written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

}  // namespace

StagedFile::StagedFile(const std::string& fileName, const void* data, std::size_t size) : name(fileName) {
    // Refused before anything is written, as opening the name would be: a
    // link that may not be followed, and a directory in the target's place,
    // which could never be replaced.
    std::optional<std::string> followed = steps::followLinks(name);
    if (!followed || steps::isDirectory(*followed)) fail(name, platform::WriteStep::Open);
    target = std::move(*followed);

    // The temporary name does not grow with the target's, so any name that
    // can be created directly can be replaced this way too.
    platform::TemporaryFile temporary;
    temporary.name = platform::createTemporaryBeside(
        steps::folderOf(target),
        [&temporary](const std::string& candidate) { return steps::createNew(candidate, temporary.file); });
    if (temporary.name.empty()) fail(name, platform::WriteStep::Open);

    if (!steps::takePermissionsOf(temporary.file, target) ||
        !writeAll(temporary.file, static_cast<const unsigned char*>(data), size) || !steps::flush(temporary.file)) {
        fail(name, platform::WriteStep::Write);
    }
    if (!steps::close(std::exchange(temporary.file, steps::kNoFile))) fail(name, platform::WriteStep::Write);
    temporaryName = std::move(temporary.name);  // from here on this object removes it
    temporary.kept = true;
}

StagedFile::~StagedFile() {
    if (temporaryName.empty()) return;
    steps::remove(temporaryName.c_str());
    platform::forgetTemporary(temporaryName);
}
