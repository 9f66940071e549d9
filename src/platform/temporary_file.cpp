/*
 * Closes the file if still open, then, unless kept, removes a named temporary and forgets it in
 * the registry.
 */
#include "platform/temporary_file.hpp"

#include "platform/replacement_steps.hpp"
#include "platform/temporary_registry.hpp"

namespace platform {

TemporaryFile::~TemporaryFile() {
    if (file != steps::kNoFile) steps::close(file);
    if (!kept && !name.empty()) {
        steps::remove(name.c_str());
        forgetTemporary(name);
    }
}

}  // namespace platform
