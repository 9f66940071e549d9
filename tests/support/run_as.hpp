// Runs a piece of a test in a child process as another user (POSIX, root
// only): what that user does to the file system, such as planting a link,
// or what a run of theirs sees.
#pragma once

#include <functional>
#include <stdexcept>

#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

#include "support/run_program.hpp"

namespace support_test {

// The unprivileged user the tests act as.
constexpr uid_t kNobody = 65534;

// The exit status of `work` (0 to 125) run in a forked child with the user
// and group `user`; 126 when the child could not become that user.
inline int runAsUser(uid_t user, const std::function<int()>& work) {
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0) ::_exit(126);
        ::_exit(work());
    }
    return waitFor(pid);
}

}  // namespace support_test
