// The temporary files of the run that exist right now, kept where the code
// that ends a run on a signal (a console control event on Windows) can
// remove them, however many there are.
#pragma once

#include <string>

namespace platform {

// Remembers `name` until forgetTemporary(name) forgets every entry of it.
// May throw std::bad_alloc, remembering nothing then.
void rememberTemporary(const std::string& name);
void forgetTemporary(const std::string& name);

// Removes every remembered file. Async-signal-safe; on Windows the caller
// holds the control events (platform/windows/control_events.hpp).
void removeRememberedTemporaries();

}  // namespace platform
