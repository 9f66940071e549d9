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

// Runs `program` (with `name` as argv[0]) in `workingDirectory` (the
// current one when empty), without a console window of its own, standard
// input empty, standard output and standard error each captured to a file.
inline ProgramResult runCaptured(const std::string& program, const std::string& name,
                                 const std::string& workingDirectory,
                                 const std::vector<std::string>& arguments) {
    const ScratchDir capture;
    const std::string outFile = capture / "stdout";
    const std::string errFile = capture / "stderr";
    ProgramResult result;
    {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        const TestHandle in(::CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                          OPEN_EXISTING, 0, nullptr));
        const TestHandle out(createOutputFile(outFile));
        const TestHandle err(createOutputFile(errFile));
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
        if (!::CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                              nullptr, workingDirectory.empty() ? nullptr : workingDirectory.c_str(), &startup,
                              &process)) {
            throw std::runtime_error("cannot start " + program);
        }
        const TestHandle child(process.hProcess);
        const TestHandle thread(process.hThread);
        ::WaitForSingleObject(child.get(), INFINITE);
        DWORD code = 0;
        if (::GetExitCodeProcess(child.get(), &code)) result.status = static_cast<int>(code);
    }
    result.out = withUnixLineEnds(readBytes(outFile));
    result.err = withUnixLineEnds(readBytes(errFile));
    return result;
}

}  // namespace support_test
