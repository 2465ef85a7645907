/*
 * Checks how errors become result codes at two boundaries. RunGroupFunctor runs a routine body,
 * and NewMachOPlugIn runs the group factory. The test also covers the ThrowIf helpers that raise
 * CDAEError. Work adapts a std::function into the SGenFuncRetLong functor that RunGroupFunctor
 * calls.
 */
#include "DAEError.h"
#include "RtasTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

namespace {

struct Work : SGenFuncRetLong {
    explicit Work(std::function<int32_t()> body) : body_(std::move(body)) {}
    int32_t operator()() override { return body_(); }
    std::function<int32_t()> body_;
};

TEST(RtasErrors, RoutineEntryMapsEachException)
{
    struct Case {
        const char* what;
        std::function<int32_t()> body;
        int32_t expected;
    };
    // Routine bodies pass a normal result unchanged and keep a CDAEError's full 32-bit code.
    // bad_alloc becomes -9006, and anything else, even a thrown int, becomes -7401.
    const Case cases[] = {
        {"result passes", [] { return int32_t(-7126); }, -7126},
        {"CDAEError", []() -> int32_t { throw CDAEError(-7055); }, -7055},
        {"wider than 16 bits", []() -> int32_t { throw CDAEError(-74565); }, -74565},
        {"out of memory", []() -> int32_t { throw std::bad_alloc(); }, -9006},
        {"other exception", []() -> int32_t { throw std::runtime_error("x"); }, -7401},
        {"not an exception class", []() -> int32_t { throw 3; }, -7401},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Work work(c.body);
        EXPECT_EQ(RunGroupFunctor(work), c.expected);
    }
}

TEST(RtasErrors, BundleEntryMapsEachException)
{
    rtastest::HostEnvironment host;
    struct Case {
        const char* what;
        std::function<CProcessGroupInterface*()> factory;
        int16_t expected;
    };
    // The bundle entry answers int16_t, so -74565 keeps only its low 16 bits. Unlike in routines,
    // bad_alloc here becomes -7401, not -9006.
    const Case cases[] = {
        {"CDAEError", []() -> CProcessGroupInterface* { throw CDAEError(-7055); }, -7055},
        // -74565 is 0xFFFEDCBB: its low 16 bits are 0xDCBB.
        {"wider than 16 bits", []() -> CProcessGroupInterface* { throw CDAEError(-74565); }, int16_t(0xDCBB)},
        {"out of memory", []() -> CProcessGroupInterface* { throw std::bad_alloc(); }, -7401},
        {"other exception", []() -> CProcessGroupInterface* { throw std::logic_error("x"); }, -7401},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rtastest::setGroupFactory(c.factory);
        EXPECT_EQ(NewMachOPlugIn(nullptr), c.expected);
        // Closing after each case means the next NewMachOPlugIn starts without a group.
        CloseMachOPlugIn();
    }
}

TEST(RtasErrors, Checks)
{
    EXPECT_NO_THROW(ThrowIfError(0));
    try {
        ThrowIfError(-7300);
        FAIL() << "no exception";
    } catch (const CDAEError& error) {
        EXPECT_EQ(error.code, -7300);
    }
    // Returns the CDAEError's code, or 0 when nothing was thrown. Any other exception escapes and
    // fails the test.
    const auto codeOf = [](const std::function<void()>& check) {
        try {
            check();
        } catch (const CDAEError& error) {
            return error.code;
        }
        return int32_t(0);
    };
    int value = 0;
    // ThrowIfFalse raises -7400, while ThrowIfNull and ThrowIfZero both raise -7053. -1 is not
    // zero, so it passes.
    EXPECT_EQ(codeOf([] { ThrowIfFalse(false); }), -7400);
    EXPECT_EQ(codeOf([] { ThrowIfFalse(true); }), 0);
    EXPECT_EQ(codeOf([] { ThrowIfNull(nullptr); }), -7053);
    EXPECT_EQ(codeOf([&] { ThrowIfNull(&value); }), 0);
    EXPECT_EQ(codeOf([] { ThrowIfZero(0); }), -7053);
    EXPECT_EQ(codeOf([] { ThrowIfZero(-1); }), 0);
}

} // namespace
