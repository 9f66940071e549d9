/*
 * Converts the exception being handled into the library's exception types.
 */
#include "library/failures.hpp"

#include <exception>
#include <new>

#include "glyphkiln/glyphkiln.hpp"
#include "output/write_failure_message.hpp"
#include "platform/write_failure.hpp"
#include "support/failure.hpp"

void rethrowAsLibraryError() {
    try {
        // bad_alloc derives from std::exception, so it must be caught before the std::exception
        // clause to become OutOfMemory.
        throw;
    } catch (const glyphkiln::Error&) {
        throw;
    } catch (const zor::Failure& failure) {
        throw glyphkiln::Error(failure.message());
    } catch (const platform::WriteFailure& failure) {
        throw glyphkiln::Error(writeFailureMessage(failure));
    } catch (const std::bad_alloc&) {
        throw glyphkiln::OutOfMemory();
    } catch (const std::exception& failure) {
        throw glyphkiln::Error(failure.what());
    }
}
