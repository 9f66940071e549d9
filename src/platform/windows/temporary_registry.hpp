// The Windows side of the temporary file registry: the console control
// handler runs on a thread of its own, so every change to the registry, and
// the handler's removal, happen under one lock.
#pragma once

#include "platform/temporary_registry.hpp"

namespace platform {

// The lock that HeldSignals takes and the control handler waits for; it is
// recursive, so held sections nest.
void holdControlEvents();
void releaseControlEvents();

}  // namespace platform
