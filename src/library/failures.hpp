// The library's failures: every failure of the program's code, thrown again
// as glyphkiln::Error with the message glyphkiln prints for it.
#pragma once

// Called inside a catch block: throws the exception being handled again as
// the library's. zor::Failure keeps its whole message, a write failure gets
// glyphkiln's wording, std::bad_alloc becomes OutOfMemory, any other
// std::exception an Error with its what(); a glyphkiln::Error and anything
// that is no std::exception pass unchanged.
[[noreturn]] void rethrowAsLibraryError();
