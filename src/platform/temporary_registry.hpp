// The temporary files of the run that exist right now, kept where the code
// that ends a run on a signal (a console control event on Windows) can
// remove them. Each side keeps them in its own safe way.
#pragma once

#include <string>

namespace platform {

// Remembers `name` until forgetTemporary(name). (On POSIX a name that does
// not fit the fixed storage is not remembered, and nothing removes it on a
// signal.)
void rememberTemporary(const std::string& name);
void forgetTemporary(const std::string& name);

// Removes every remembered file.
void removeRememberedTemporaries();

}  // namespace platform
