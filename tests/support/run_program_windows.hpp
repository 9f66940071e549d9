// Windows counterpart of run_program.hpp: runs a built program with
// CreateProcess, standard output and standard error each captured to a
// file. The programs write their text in text mode (CR LF line ends); the
// captured text has them turned back into LF, so that tests compare it with
// the same expected text as on POSIX systems.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include <windows.h>

#include "support/scratch_dir.hpp"

namespace support_test {

struct ProgramResult {
    int status = -1;  // exit status
    std::string out;  // standard output, CR LF turned into LF
    std::string err;  // standard error, CR LF turned into LF
};

// Owns a HANDLE of the test's own.
class TestHandle {
public:
    explicit TestHandle(HANDLE handle) : handle_(handle) {}
    ~TestHandle() {
        if (handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr) ::CloseHandle(handle_);
    }
    TestHandle(const TestHandle&) = delete;
    TestHandle& operator=(const TestHandle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

// `text` with every CR LF turned into LF.
inline std::string withUnixLineEnds(const std::string& text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        result += text[i];
    }
    return result;
}

// One argument quoted as the C runtime's command line parser reads it back:
// backslashes are literal except before a quote.
inline std::string quoteArgument(const std::string& argument) {
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

// An inheritable handle to a new file for the child's output.
inline HANDLE createOutputFile(const std::string& name) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return ::CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A program started with standard input empty and standard output and
// standard error each captured to a file, until finish() has waited for it.
// Only the child holds the capture files' handles, so a second program
// started meanwhile does not inherit them.
class RunningProgram {
public:
    // Starts `program` (with `name` as argv[0]) in `workingDirectory` (the
    // current one when empty), without a console window of its own.
    RunningProgram(const std::string& program, const std::string& name, const std::string& workingDirectory,
                   const std::vector<std::string>& arguments)
        : outFile_(capture_ / "stdout"), errFile_(capture_ / "stderr") {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        const TestHandle in(::CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                          OPEN_EXISTING, 0, nullptr));
        const TestHandle out(createOutputFile(outFile_));
        const TestHandle err(createOutputFile(errFile_));
        if (out.get() == INVALID_HANDLE_VALUE || err.get() == INVALID_HANDLE_VALUE) {
            throw std::runtime_error("cannot create the capture files");
        }
        std::string commandLine = quoteArgument(name);
        for (const std::string& argument : arguments) commandLine += " " + quoteArgument(argument);

        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = in.get();
        startup.hStdOutput = out.get();
        startup.hStdError = err.get();
        PROCESS_INFORMATION process{};
        if (!::CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                              workingDirectory.empty() ? nullptr : workingDirectory.c_str(), &startup,
                              &process)) {
            throw std::runtime_error("cannot start " + program);
        }
        ::CloseHandle(process.hThread);
        process_ = process.hProcess;
    }
    ~RunningProgram() {
        if (process_ != nullptr) {
            ::WaitForSingleObject(process_, INFINITE);
            ::CloseHandle(process_);
        }
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // Waits for the program to end; its exit status and what it wrote.
    ProgramResult finish() {
        ProgramResult result;
        ::WaitForSingleObject(process_, INFINITE);
        DWORD code = 0;
        if (::GetExitCodeProcess(process_, &code)) result.status = static_cast<int>(code);
        ::CloseHandle(process_);
        process_ = nullptr;
        result.out = withUnixLineEnds(readBytes(outFile_));
        result.err = withUnixLineEnds(readBytes(errFile_));
        return result;
    }

private:
    const ScratchDir capture_;
    const std::string outFile_;
    const std::string errFile_;
    HANDLE process_ = nullptr;
};

// Runs `program` as RunningProgram starts it and waits for it to end.
inline ProgramResult runCaptured(const std::string& program, const std::string& name,
                                 const std::string& workingDirectory,
                                 const std::vector<std::string>& arguments) {
    return RunningProgram(program, name, workingDirectory, arguments).finish();
}

}  // namespace support_test
