/*
 * Builds the wrapper's exception texts and maps the exception being handled to the status the host
 * receives. statusForCurrentException rethrows it inside its own try and takes the first matching
 * catch. A FormatException has no status of its own, so it lands on -32767.
 */
#include "AUWrapException.h"

#include <cstdio>
#include <cstring>
#include <new>

AUWrapException::AUWrapException(const char* text)
{
    std::snprintf(text_, sizeof text_, "%s", text != nullptr ? text : "");
}

AUWrapException::~AUWrapException() = default;

const char* AUWrapException::what() const
{
    return text_;
}

FormatException::~FormatException() = default;
EOFException::~EOFException() = default;
MacOSException::~MacOSException() = default;

const char* MacOSException::what() const
{
    // text_ starts zeroed and is mutable, so the text is formatted on the first call only. For
    // example, status -43 gives "Mac OS error code -43".
    if (text_[0] == 0)
        std::snprintf(text_, sizeof text_, "Mac OS error code %d", static_cast<int>(status_));
    return text_;
}

int32_t statusForCurrentException()
{
    try {
        // Rethrowing with no exception in flight calls std::terminate, which is why this may only
        // run inside a catch.
        throw;
    } catch (const MacOSException& failure) {
        return failure.status();
    } catch (const EOFException&) {
        return kEOFStatus;
    } catch (const std::bad_alloc&) {
        return kMemoryFullStatus;
    } catch (...) {
        return kUnknownFailureStatus;
    }
}
