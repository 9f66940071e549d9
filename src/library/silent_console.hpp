// The console the library's calls report to: it prints nothing. The
// program's code reports progress as it goes; the library reports none.
#pragma once

#include <ostream>

#include "platform/console.hpp"

struct SilentConsole {
    std::ostream nowhere{nullptr};  // no buffer: every write is dropped
    console::Console console{nowhere, false};
};
