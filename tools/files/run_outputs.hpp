// The files one run of the inspector writes, put in place together at its
// end, so that an export is always one run's files.
//
//   RunOutputs outputs;
//   outputs.protect(options.descriptor, "the descriptor " + options.descriptor);
//   outputs.add(options.png, encodePng(...), ": the atlas in greyscale");
//   outputs.refuseClashes(); // before the run prints anything
//   outputs.commit(log);   // every file in place, then "wrote <path><note>" per file
//
// Nothing reaches the disk before commit: it first refuses an output that
// is a file the run reads or another output's file (as refuseClashes does,
// which the inspector calls before it prints its report, so that a refused
// run prints nothing on standard output), then makes the missing folders, writes every
// output to a temporary beside it (the platform's staged files) and renames
// them all into place as one step (platform::commitTogether: signals held,
// the folder locked, the files already renamed put back when a later one
// fails). A commit that fails changes no output, leaves no temporary and
// removes the folders it made when they are left empty.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

class RunOutputs {
public:
    // A file the run reads: an output that is the same file (by name, or
    // through a symbolic or hard link, or a dangling link pointing at its
    // name) is refused with "can not write OUTPUT: it would replace " +
    // `description`.
    void protect(const std::string& path, const std::string& description);

    // Throws std::runtime_error when an output would replace a file the run
    // reads (the message above) or a file another output writes ("can not
    // write OUTPUT: the same file is also written as OTHER"); touches nothing.
    void refuseClashes() const;

    // A folder the outputs go into, made (with its missing parents) at the
    // commit when it is not there.
    void addFolder(const std::string& path);

    // An output file and its complete content; `note` follows its name in
    // the line that announces it.
    void add(const std::string& path, std::vector<std::uint8_t> bytes, const std::string& note = "");
    void add(const std::string& path, const std::string& text, const std::string& note = "");

    // Puts every output in place as described above, then writes a line
    // "wrote " + path + note per output to `log`. Throws
    // platform::WriteFailure for a file that could not be written,
    // std::runtime_error for a refusal or a folder that can not be made.
    void commit(std::ostream& log);

private:
    struct Input {
        std::string path, description;
    };
    struct Output {
        std::string path;
        std::vector<std::uint8_t> bytes;
        std::string note;
    };

    std::vector<Input> inputs;
    std::vector<std::string> folders;
    std::vector<Output> outputs;
};
