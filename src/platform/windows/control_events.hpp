// The lock that keeps console control events waiting: the control handler
// runs on a thread of its own, so every change to the temporary file
// registry (made while a HeldSignals lives), and the handler's removal of
// the remembered files, happen under it.
#pragma once

namespace platform {

// Recursive, so held sections nest.
void holdControlEvents();
void releaseControlEvents();

}  // namespace platform
