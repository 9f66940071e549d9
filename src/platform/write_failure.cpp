#include "platform/write_failure.hpp"

namespace platform {

namespace {

// A plain description for callers that show what() as it is.
std::string describe(const std::string& fileName, WriteStep step) {
    switch (step) {
        case WriteStep::Open: return fileName + ": could not be opened for writing";
        case WriteStep::Write: return fileName + ": writing to it failed";
        case WriteStep::PutInPlace: break;
    }
    return fileName + ": could not be put in place";
}

}  // namespace

WriteFailure::WriteFailure(const std::string& fileName, WriteStep step)
    : std::runtime_error(describe(fileName, step)), name(fileName), failedStep(step) {}

}  // namespace platform
