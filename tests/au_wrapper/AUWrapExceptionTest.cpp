/*
 * Pins how statusForCurrentException maps the exception being handled to a status, and how
 * AUWrapException keeps its text. MacOSException keeps its own code, EOFException gives -39,
 * std::bad_alloc gives -108, and everything else, down to a thrown int, gives -32767. Texts are
 * cut to 255 characters, a null text reads as empty, and MacOSException's text names its code.
 */
#include "AUWrapException.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

TEST(AUWrapException, StatusOfEachKind)
{
    struct StatusCase {
        const char* name;
        std::function<void()> raise;
        int32_t status;
    };
    const StatusCase cases[] = {
        {"MacOSException", [] { throw MacOSException(-43); }, -43},
        {"MacOSException of an Audio Unit status", [] { throw MacOSException(-10879); }, -10879},
        {"EOFException", [] { throw EOFException("End of file error"); }, -39},
        {"memory exhaustion", [] { throw std::bad_alloc(); }, -108},
        {"FormatException", [] { throw FormatException("Invalid format of FXP / FXB data"); }, -32767},
        {"AUWrapException", [] { throw AUWrapException("VST has too many inputs"); }, -32767},
        {"std::runtime_error", [] { throw std::runtime_error("plug-in"); }, -32767},
        {"an int", [] { throw 5; }, -32767},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t status = 0;
        try {
            c.raise();
        } catch (...) {
            // Called inside catch (...), while the exception is still being handled.
            status = statusForCurrentException();
        }
        EXPECT_EQ(status, c.status);
    }
}

TEST(AUWrapException, TextsAreCutTo255Characters)
{
    const std::string longText(300, 'x');
    const AUWrapException failure(longText.c_str());
    EXPECT_EQ(std::string(failure.what()), longText.substr(0, 255));
    const FormatException format("Invalid AUPreset format");
    const AUWrapException& asBase = format;
    EXPECT_STREQ(asBase.what(), "Invalid AUPreset format");
    EXPECT_STREQ(AUWrapException(nullptr).what(), "");
}

TEST(AUWrapException, MacOSExceptionSaysItsCode)
{
    const MacOSException failure(-43);
    EXPECT_EQ(failure.status(), -43);
    EXPECT_STREQ(failure.what(), "Mac OS error code -43");
    // A second what() gives the same text.
    EXPECT_STREQ(failure.what(), "Mac OS error code -43");
}
