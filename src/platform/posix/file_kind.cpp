/*
 * Asks fstat on the stream's descriptor whether it is a directory; false when fstat fails.
 */
#include "platform/file_kind.hpp"

#include <sys/stat.h>

namespace platform {

bool isDirectory(std::FILE* stream) {
    struct stat status {};
    return ::fstat(::fileno(stream), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace platform
