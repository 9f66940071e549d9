/*
 * Words a platform::WriteFailure as a glyphkiln refusal: only the Write step gets the writing
 * message, and every other step gets the opening one.
 */
#include "output/write_failure_message.hpp"

std::string writeFailureMessage(const platform::WriteFailure& failure) {
    const char* reason = failure.step() == platform::WriteStep::Write ? "writing to it failed"
                                                                       : "it could not be opened for writing";
    return "can not create " + failure.fileName() + " file because " + reason;
}
