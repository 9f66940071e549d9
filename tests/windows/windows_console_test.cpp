// Windows only: the standard console's colours and title read back through
// the console API. The test process gets a console of its own (under Wine a
// console window, which needs a display: make test-windows runs the suite
// under Xvfb), whose attributes are set to something the program never
// uses, so that the restore is seen to give back exactly what was there.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include "platform/console.hpp"

namespace {

WORD currentAttributes() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    EXPECT_TRUE(::GetConsoleScreenBufferInfo(::GetStdHandle(STD_OUTPUT_HANDLE), &info));
    return info.wAttributes;
}

TEST(WindowsConsole, SetsTheAttributesAndTitleAndRestoresTheAttributes) {
    ::FreeConsole();
    ASSERT_TRUE(::AllocConsole()) << ::GetLastError();
    // Standard output stays what the test was started with; it becomes the
    // new console's screen buffer.
    const HANDLE screen = ::CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(screen, INVALID_HANDLE_VALUE) << ::GetLastError();
    ASSERT_TRUE(::SetStdHandle(STD_OUTPUT_HANDLE, screen));
    const WORD before = 0x1E;  // yellow on blue
    ASSERT_TRUE(::SetConsoleTextAttribute(::GetStdHandle(STD_OUTPUT_HANDLE), before)) << ::GetLastError();

    console::Console& standard = console::standardConsole();
    standard.setTitle("Glyphkiln v1.0");
    char title[64] = {};
    ::GetConsoleTitleA(title, sizeof title);
    EXPECT_EQ(std::string(title), "Glyphkiln v1.0");
    for (const WORD attribute : {console::kPlain, console::kFailure, console::kHighlight, console::kProgress}) {
        standard.setAttribute(attribute);
        EXPECT_EQ(currentAttributes(), attribute);
    }
    standard.restore();
    EXPECT_EQ(currentAttributes(), before);
}

}  // namespace
