// Keeping a run from writing over its own input.
#pragma once

#include <string>
#include <vector>

// A file the run reads, and how a refusal names it.
struct ProtectedInput {
    std::string path;         // as the run was given it
    std::string description;  // "the configuration file", "the font file " + path
};

// Fails with "can not create " + output + " file because it would replace "
// + description for the first output (in the order given) that is the same
// file on disk as an input (the first of those in the order given): by
// name, or through a symbolic or hard link. An output that does not exist
// yet replaces nothing.
void refuseToReplaceInputs(const std::vector<std::string>& outputs,
                           const std::vector<ProtectedInput>& inputs);
