// Every file under a folder with its bytes, hidden ones included, so that a
// test can say a run changed nothing, or left exactly the files it should.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "support/scratch_dir.hpp"

namespace inspect_test {

// Relative path -> content; a folder is listed with the content "<dir>".
using Snapshot = std::map<std::string, std::string>;

inline Snapshot snapshot(const std::filesystem::path& root) {
    Snapshot files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string name = entry.path().lexically_relative(root).generic_string();
        files[name] = entry.is_directory() ? "<dir>" : support_test::readBytes(entry.path());
    }
    return files;
}

// True when some entry under `root` is a temporary of a staged write.
inline bool hasTemporaryUnder(const std::filesystem::path& root) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().filename().string().rfind(".glyphkiln-", 0) == 0) return true;
    }
    return false;
}

}  // namespace inspect_test
