// Standard output as a console on POSIX systems: escape sequences when it
// is a terminal, plain text when it is a file or a pipe.
#include "platform/console.hpp"

#include <iostream>

#include <unistd.h>

namespace console {

Console& standardConsole() {
    static Console instance(std::cout, ::isatty(STDOUT_FILENO) == 1);
    return instance;
}

}  // namespace console
