// How the process meets signals (console control events on Windows).
//
// A run must never leave a half-written output or a temporary file behind:
// a closed pipe or a full console only loses console text, a file size
// limit is an ordinary write failure, and a signal that ends the run first
// removes the run's temporary files.
#pragma once

namespace platform {

// Sets the process up as described above. Called once, at the start of the
// program; tests that run the program's code in their own process leave
// the signals as they are.
void installSignalHandling();

// While one of these lives, signals that would end the run wait; they take
// effect (after the cleanup) once it ends. Keeps a commit of several files
// from being cut in half. On POSIX it holds the signals of the calling
// thread only (a signal sent to the process may then reach another thread);
// on Windows it holds the control events of the whole process.
class HeldSignals {
public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    alignas(16) unsigned char saved[256];  // the signal mask in force before, as the platform keeps it
};

}  // namespace platform
