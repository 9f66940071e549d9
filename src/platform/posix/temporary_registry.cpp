#include "platform/temporary_registry.hpp"

#include <climits>
#include <csignal>
#include <cstring>

#include <unistd.h>

#include "platform/signals.hpp"

namespace platform {

namespace {

// A run has at most two staged files and two backups at a time.
constexpr int kSlots = 8;
char names[kSlots][PATH_MAX];
volatile std::sig_atomic_t used[kSlots];

}  // namespace

// Fixed storage, no allocation, and every change made with the signals
// held, so that a signal handler never sees half an entry.
void rememberTemporary(const std::string& name) {
    if (name.size() >= PATH_MAX) return;
    const HeldSignals held;
    for (int i = 0; i < kSlots; ++i) {
        if (used[i]) continue;
        std::memcpy(names[i], name.c_str(), name.size() + 1);
        used[i] = 1;
        return;
    }
}

void forgetTemporary(const std::string& name) {
    const HeldSignals held;
    for (int i = 0; i < kSlots; ++i) {
        if (used[i] && name == names[i]) used[i] = 0;
    }
}

// Async-signal-safe.
void removeRememberedTemporaries() {
    for (int i = 0; i < kSlots; ++i) {
        if (used[i]) ::unlink(names[i]);
    }
}

}  // namespace platform
