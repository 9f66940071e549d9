// How the inspector words a file that could not be written.
#pragma once

#include <string>

#include "platform/write_failure.hpp"

// "can not write " + file name + ": writing to it failed" when its content
// could not be written, "...: it could not be opened for writing" when it
// could not be made or put in place.
std::string writeFailureText(const platform::WriteFailure& failure);
