// The temporary files of the run that exist right now, where the console
// control handler (which Windows runs on a thread of its own) can remove
// them. Every change happens while the control handler is held off.
#pragma once

#include <string>

namespace platform {

void rememberTemporary(const std::string& name);
void forgetTemporary(const std::string& name);

// Removes every remembered file; the caller holds the control handler off.
void removeRememberedTemporaries();

// The lock that HeldSignals takes and the control handler waits for; it is
// recursive, so held sections nest.
void holdControlEvents();
void releaseControlEvents();

}  // namespace platform
