#include "files/run_outputs.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "platform/files.hpp"
#include "platform/staged_file.hpp"

namespace fs = std::filesystem;

namespace {

// The name a write to `name` creates or replaces: its symbolic links
// followed, as the staged file follows them, then made absolute and plain
// (no ".", "..", or links in the folders), so that a dangling link and the
// name it points at give the same path.
fs::path destinationOf(const std::string& name) {
    fs::path path(name);
    for (int depth = 0; depth < 40; ++depth) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error))) break;
        const fs::path pointed = fs::read_symlink(path, error);
        if (error) break;
        path = pointed.is_absolute() ? pointed : path.parent_path() / pointed;
    }
    std::error_code error;
    const fs::path plain = fs::weakly_canonical(path, error);
    return error ? fs::absolute(path, error).lexically_normal() : plain;
}

// The folders a commit made, removed again when the commit fails and they
// are left empty (removing a folder that holds anything fails, as wanted).
struct MadeFolders {
    std::vector<fs::path> made;  // parents first
    bool kept = false;
    ~MadeFolders() {
        if (kept) return;
        for (auto folder = made.rbegin(); folder != made.rend(); ++folder) {
            std::error_code error;
            fs::remove(*folder, error);
        }
    }
};

void makeFolder(const std::string& name, MadeFolders& folders) {
    fs::path folder(name);
    if (!folder.has_filename()) folder = folder.parent_path();  // "out/" is "out"
    std::vector<fs::path> missing;
    for (fs::path at = folder; !at.empty(); at = at.parent_path()) {
        std::error_code error;
        if (fs::exists(fs::symlink_status(at, error))) break;
        missing.push_back(at);
        if (at == at.parent_path()) break;
    }
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) throw std::runtime_error("can not create the directory " + name + ": " + error.message());
    for (auto at = missing.rbegin(); at != missing.rend(); ++at) folders.made.push_back(*at);
}

}  // namespace

void RunOutputs::protect(const std::string& path, const std::string& description) {
    // A font named on many lines is one input: the first description stays.
    for (const Input& input : inputs) {
        if (input.path == path) return;
    }
    inputs.push_back({path, description});
}

void RunOutputs::addFolder(const std::string& path) { folders.push_back(path); }

void RunOutputs::add(const std::string& path, std::vector<std::uint8_t> bytes, const std::string& note) {
    outputs.push_back({path, std::move(bytes), note});
}

void RunOutputs::add(const std::string& path, const std::string& text, const std::string& note) {
    add(path, std::vector<std::uint8_t>(text.begin(), text.end()), note);
}

void RunOutputs::refuseClashes() const {
    // Each name's destination is worked out once: an export may write
    // hundreds of files, and resolving a name takes a system call for every
    // folder on its way. An input is refused as an existing file too (also
    // through a hard link); two outputs clash only by destination, since
    // writing a name gives it a new file whatever other names the old one has.
    std::vector<fs::path> readFrom;
    readFrom.reserve(inputs.size());
    for (const Input& input : inputs) readFrom.push_back(destinationOf(input.path));
    std::map<fs::path, std::size_t> writtenBy;  // destination: the first output written there
    for (std::size_t o = 0; o < outputs.size(); ++o) {
        const std::string& output = outputs[o].path;
        const fs::path destination = destinationOf(output);
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            if (destination == readFrom[i] || platform::sameFile(output, inputs[i].path)) {
                throw std::runtime_error("can not write " + output + ": it would replace " + inputs[i].description);
            }
        }
        const auto [earlier, first] = writtenBy.emplace(destination, o);
        if (!first) {
            throw std::runtime_error("can not write " + output + ": the same file is also written as " +
                                     outputs[earlier->second].path);
        }
    }
}

void RunOutputs::commit(std::ostream& log) {
    // Again, as the files may have changed since the run's own check.
    refuseClashes();
    MadeFolders made;
    for (const std::string& folder : folders) makeFolder(folder, made);

    std::vector<std::unique_ptr<StagedFile>> staged;
    std::vector<StagedFile*> files;
    staged.reserve(outputs.size());
    files.reserve(outputs.size());
    for (Output& output : outputs) {
        staged.push_back(std::make_unique<StagedFile>(output.path, output.bytes.data(), output.bytes.size()));
        files.push_back(staged.back().get());
        std::vector<std::uint8_t>().swap(output.bytes);  // on disk now: the memory can go
    }
    commitTogether(files);
    made.kept = true;

    for (const Output& output : outputs) log << "wrote " << output.path << output.note << "\n";
}
