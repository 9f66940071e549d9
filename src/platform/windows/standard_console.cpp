// Standard output as a console on Windows: colours and the title go
// through the console API, the text through the C++ stream in text mode
// (so lines end in CR LF, as a native program's do). When standard output
// is redirected the console calls fail, and only the text is written.
#include "platform/console.hpp"

#include <iostream>

#include <windows.h>

namespace console {

namespace {

class WindowsConsole : public Console {
public:
    WindowsConsole() : Console(std::cout, false), handle_(::GetStdHandle(STD_OUTPUT_HANDLE)) {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (::GetConsoleScreenBufferInfo(handle_, &info)) {
            saved_ = info.wAttributes;
            onConsole_ = true;
        }
    }

    void setTitle(const std::string& title) override { ::SetConsoleTitleA(title.c_str()); }

    // The text written so far must reach the console in its own colour.
    void setAttribute(std::uint16_t attribute) override {
        out_.flush();
        ::SetConsoleTextAttribute(handle_, attribute);
    }

    void restore() override {
        out_.flush();
        if (onConsole_) ::SetConsoleTextAttribute(handle_, saved_);
    }

private:
    HANDLE handle_;  // owned by the process, not closed here
    WORD saved_ = 0;
    bool onConsole_ = false;
};

}  // namespace

Console& standardConsole() {
    static WindowsConsole instance;
    return instance;
}

}  // namespace console
