// How glyphkiln words a file that could not be written.
#pragma once

#include <string>

#include "platform/write_failure.hpp"

// "can not create " + file name + " file because it could not be opened
// for writing" when the file could not be made or put in place, "... because
// writing to it failed" when its content could not be written.
std::string writeFailureMessage(const platform::WriteFailure& failure);
