// Console control events (Ctrl-C, Ctrl-Break, a closed console window, log
// off, shut down) end the run only after its temporary files are removed;
// while a HeldSignals lives, the handler waits for it.
#include "platform/signals.hpp"

#include <windows.h>

#include "platform/windows/temporary_registry.hpp"

namespace platform {

namespace {

// Runs on a thread of its own. It keeps the lock, so nothing new is staged
// or renamed after the cleanup, and returns FALSE so that the next handler
// (in the end the system's, which ends the process) does what it would have
// done.
BOOL WINAPI removeTemporariesAndEnd(DWORD /*event*/) {
    holdControlEvents();
    removeRememberedTemporaries();
    return FALSE;
}

}  // namespace

void installSignalHandling() {
    // Console text to a closed pipe fails without ending the process on
    // Windows, and there is no file size limit signal: nothing to set up for
    // them.
    ::SetConsoleCtrlHandler(removeTemporariesAndEnd, TRUE);
}

HeldSignals::HeldSignals() {
    holdControlEvents();
}

HeldSignals::~HeldSignals() { releaseControlEvents(); }

}  // namespace platform
