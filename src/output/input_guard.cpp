/*
 * Checks every output against every input with platform::sameFile, outputs in the outer loop, and
 * throws zor::Failure naming the first output that matches any input.
 */
#include "output/input_guard.hpp"

#include "platform/files.hpp"
#include "support/failure.hpp"

void refuseToReplaceInputs(const std::vector<std::string>& outputs,
                           const std::vector<ProtectedInput>& inputs) {
    for (const std::string& output : outputs) {
        for (const ProtectedInput& input : inputs) {
            if (platform::sameFile(output, input.path)) {
                throw zor::Failure("can not create " + output + " file because it would replace " +
                                   input.description);
            }
        }
    }
}
