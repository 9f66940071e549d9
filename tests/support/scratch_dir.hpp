// A fresh temporary directory for one test, removed with everything in it
// when the test ends, and a way to put files with exact bytes into it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <stdexcept>
#include <string>

namespace support_test {

class ScratchDir {
public:
#ifdef _WIN32
    // No mkdtemp: a new folder with a fresh random name. It lives under the
    // tests' build folder rather than the Windows temporary folder, so that
    // under Wine it is on the same drive as the sources and the fonts, whose
    // absolute POSIX-style names the tests write into configurations.
    ScratchDir() {
        std::random_device random;
        const std::filesystem::path root = std::filesystem::path(GLYPHKILN_SCRATCH_ROOT);
        std::filesystem::create_directories(root);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::filesystem::path candidate = root / ("glyphkiln-" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate)) {
                path_ = candidate;
                return;
            }
        }
        throw std::runtime_error("cannot make a scratch folder");
    }
#else
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "glyphkiln-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
#endif
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string operator/(const std::string& relative) const { return (path_ / relative).string(); }

    // The names of every entry, hidden ones included.
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    // Writes `bytes` unchanged (binary) to `relative`, creating directories
    // on the way; returns the full path.
    std::string write(const std::string& relative, const std::string& bytes) const {
        const std::filesystem::path file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out) throw std::runtime_error("cannot write " + file.string());
        return file.string();
    }

private:
    std::filesystem::path path_;
};

// The whole content of a file, byte for byte; empty when it cannot be read.
inline std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace support_test
