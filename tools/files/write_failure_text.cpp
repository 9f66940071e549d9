/*
 * Turns a platform::WriteFailure into the inspector's message, choosing the reason by the step
 * that failed.
 */
#include "files/write_failure_text.hpp"

std::string writeFailureText(const platform::WriteFailure& failure) {
    const char* reason = failure.step() == platform::WriteStep::Write ? "writing to it failed"
                                                                       : "it could not be opened for writing";
    return "can not write " + failure.fileName() + ": " + reason;
}
