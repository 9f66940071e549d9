// Console control events (Ctrl-C, Ctrl-Break, a closed console window, log
// off, shut down) end the run only after its temporary files are removed;
// while a HeldSignals lives, the handler waits for it.
#include "platform/signals.hpp"

#include <windows.h>

#include "platform/temporary_registry.hpp"
#include "platform/windows/control_events.hpp"

namespace platform {

namespace {

// Runs on a thread of its own. It keeps the lock, so nothing new is staged
// or renamed after the cleanup. Ctrl-C and Ctrl-Break then end the process
// with STATUS_CONTROL_C_EXIT, as Windows' own handler does, but here: not
// every implementation's handler gives that status (Wine's ends the process
// with 0, which would read as success). For the other events (a closed
// console, log off, shut down) it returns FALSE, and the system ends the
// process as it would have.
BOOL WINAPI removeTemporariesAndEnd(DWORD event) {
    holdControlEvents();
    removeRememberedTemporaries();
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        ::TerminateProcess(::GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    }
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
