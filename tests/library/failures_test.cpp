// The program's failures as the library's: each with the message glyphkiln
// prints for it.
#include "library/failures.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "glyphkiln/glyphkiln.hpp"
#include "platform/write_failure.hpp"
#include "support/failure.hpp"

namespace {

// One case: a label, a call that throws, the message expected after translation, and whether it
// must arrive as OutOfMemory.
struct Translation {
    const char* what;
    std::function<void()> fail;
    std::string message;
    bool outOfMemory;
};

// Each thrown kind must come back as a glyphkiln error carrying the text glyphkiln prints.
TEST(LibraryFailures, EachAsGlyphkilnPrintsIt) {
    const std::string withNul("FT_New_Face failed for a\0b.ttf, size 12", 39);
    // The Open and PutInPlace steps give the same "could not be opened for writing" text; only a
    // failed Write says "writing to it failed".
    const Translation cases[] = {
        {"the program's failure, NUL byte and all", [&] { throw zor::Failure(withNul); }, withNul, false},
        {"a file not opened", [] { throw platform::WriteFailure("out/fonts.ovx", platform::WriteStep::Open); },
         "can not create out/fonts.ovx file because it could not be opened for writing", false},
        {"a file not put in place",
         [] { throw platform::WriteFailure("fontsAtlas.raw", platform::WriteStep::PutInPlace); },
         "can not create fontsAtlas.raw file because it could not be opened for writing", false},
        {"a write that failed", [] { throw platform::WriteFailure("fonts.ovx", platform::WriteStep::Write); },
         "can not create fonts.ovx file because writing to it failed", false},
        {"running out of memory", [] { throw std::bad_alloc(); }, "std::bad_alloc", true},
        {"a standard exception", [] { throw std::out_of_range("stoul argument out of range"); },
         "stoul argument out of range", false},
        {"the library's own", [] { throw glyphkiln::Error("can not save the atlas because x"); },
         "can not save the atlas because x", false},
    };
    for (const Translation& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            try {
                c.fail();
            } catch (...) {
                // rethrowAsLibraryError is called inside catch (...), where the caught exception
                // is still current for it to rethrow and translate.
                rethrowAsLibraryError();
            }
        } catch (const glyphkiln::OutOfMemory& error) {
            EXPECT_TRUE(c.outOfMemory);
            EXPECT_EQ(error.message(), c.message);
        } catch (const glyphkiln::Error& error) {
            EXPECT_FALSE(c.outOfMemory);
            EXPECT_EQ(error.message(), c.message);
            // A copy keeps the message.
            const glyphkiln::Error copy = error;
            EXPECT_EQ(copy.message(), c.message);
        }
    }
}

}  // namespace
