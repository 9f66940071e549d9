#include "platform/windows/temporary_registry.hpp"

#include <algorithm>
#include <vector>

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

std::vector<std::string>& remembered() {
    static std::vector<std::string> names;
    return names;
}

}  // namespace

void holdControlEvents() { ::EnterCriticalSection(&controlLock()); }
void releaseControlEvents() { ::LeaveCriticalSection(&controlLock()); }

void rememberTemporary(const std::string& name) {
    holdControlEvents();
    remembered().push_back(name);
    releaseControlEvents();
}

void forgetTemporary(const std::string& name) {
    holdControlEvents();
    auto& names = remembered();
    names.erase(std::remove(names.begin(), names.end(), name), names.end());
    releaseControlEvents();
}

void removeRememberedTemporaries() {
    for (const std::string& name : remembered()) ::DeleteFileA(name.c_str());
}

}  // namespace platform
