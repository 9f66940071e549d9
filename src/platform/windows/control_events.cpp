#include "platform/windows/control_events.hpp"

#include <windows.h>

namespace platform {

namespace {

// A critical section rather than std::recursive_mutex: the control handler
// takes it and never gives it back, as the process ends right after.
CRITICAL_SECTION& controlLock() {
    static CRITICAL_SECTION* lock = [] {
        static CRITICAL_SECTION section;
        ::InitializeCriticalSection(&section);
        return &section;
    }();
    return *lock;
}

}  // namespace

void holdControlEvents() { ::EnterCriticalSection(&controlLock()); }
void releaseControlEvents() { ::LeaveCriticalSection(&controlLock()); }

}  // namespace platform
