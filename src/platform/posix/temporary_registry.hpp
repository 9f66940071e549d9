// The temporary files of the run that exist right now, kept where a signal
// handler can remove them: fixed storage, no allocation, and every change
// made with the signals held, so the handler never sees half an entry.
#pragma once

#include <string>

namespace platform {

// Remembers `name` until forgetTemporary(name); false when it cannot
// (too many at once, or too long a name), in which case nothing removes it
// on a signal.
bool rememberTemporary(const std::string& name);
void forgetTemporary(const std::string& name);

// Removes every remembered file. Async-signal-safe.
void removeRememberedTemporaries();

}  // namespace platform
