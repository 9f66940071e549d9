#include "platform/signals.hpp"

#include <csignal>
#include <cstring>

#include <pthread.h>
#include <signal.h>

#include "platform/temporary_registry.hpp"

namespace platform {

namespace {

// Every signal whose default action ends the process and that a handler
// can catch.
constexpr int kEndingSignals[] = {
    SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM,
    SIGPROF, SIGXCPU,   SIGPOLL, SIGSYS,  SIGABRT, SIGSEGV, SIGBUS,  SIGFPE,
    SIGILL,  SIGTRAP,
};

// Removes the temporaries, then lets the signal do what it would have done:
// once this handler returns, the signal raised again is delivered with its
// default action.
void removeTemporariesAndEnd(int signal) {
    removeRememberedTemporaries();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

void installSignalHandling() {
    // Console text to a closed pipe is lost; the write fails and the run goes
    // on. A write past the file size limit fails with an error instead of
    // killing the process, and is reported like any failed write.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);

    struct sigaction action {};
    action.sa_handler = removeTemporariesAndEnd;
    sigfillset(&action.sa_mask);
    for (const int signal : kEndingSignals) {
        struct sigaction current {};
        // A handler someone else installed (a sanitizer, a debugger) and a
        // signal ignored by whoever started the run stay as they are.
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
            sigaction(signal, &action, nullptr);
        }
    }
}

static_assert(sizeof(sigset_t) <= 256, "the saved mask must fit");

HeldSignals::HeldSignals() {
    sigset_t all;
    sigfillset(&all);
    // Signals of a fault in this process can not wait.
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT}) {
        sigdelset(&all, fault);
    }
    sigset_t previous;
    // The calling thread's mask: another thread's signals are its own.
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    std::memcpy(saved, &previous, sizeof previous);
}

HeldSignals::~HeldSignals() {
    sigset_t previous;
    std::memcpy(&previous, saved, sizeof previous);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace platform
