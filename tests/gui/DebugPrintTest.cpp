/*
 * Checks what the debug print function and the TimeWatch timer write to standard error, by running
 * each action inside gtest's stderr capture. TimeWatch is expected to print one "<name> took
 * <number>" line per run, ended by stop or by destruction, and nothing when it was never started.
 * Debug print is expected to pass its format through unchanged and cut text that does not fit its
 * capacity.
 */
#include "DebugPrint.h"
#include "TimeWatch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace GUI;

namespace {

// Anything written to stderr while the action runs, from any source, ends up in the returned text.
std::string captured(const std::function<void()>& action)
{
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}

} // namespace

TEST(DebugPrint, WritesTheTextAsFormatted)
{
    EXPECT_EQ(captured([] { DebugPrint("%d views, %s\n", 3, "100% done"); }), "3 views, 100% done\n");
    EXPECT_EQ(captured([] { DebugPrint("no newline"); }), "no newline");
    const std::string longText(2 * debugPrintCapacity, 'x');
    // A text twice the capacity comes out one character short of the capacity.
    EXPECT_EQ(captured([&] { DebugPrint("%s", longText.c_str()); }), longText.substr(0, debugPrintCapacity - 1));
}

TEST(TimeWatch, ReportsOncePerRun)
{
    struct Case {
        const char* label;
        std::function<void()> run;
        const char* pattern;   // empty: nothing printed
    };
    // Both stop calls in "stopped twice" must give a single line, and a null name prints as
    // nothing before " took".
    const Case cases[] = {
        {"never started", [] { TimeWatch w("idle", false); }, ""},
        {"running when destroyed", [] { TimeWatch w("draw"); }, "^draw took [0-9]+\n$"},
        {"stopped twice", [] { TimeWatch w("load", false); w.start(); w.stop(); w.stop(); }, "^load took [0-9]+\n$"},
        {"without a name", [] { TimeWatch w(nullptr); }, "^ took [0-9]+\n$"},
        {"two runs", [] { TimeWatch w("x"); w.stop(); w.start(); }, "^x took [0-9]+\nx took [0-9]+\n$"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string out = captured(c.run);
        // An empty pattern means no output at all.
        if (*c.pattern == '\0') {
            EXPECT_EQ(out, "");
        } else {
            // FullMatch needs the whole output to match; the output is shown on failure.
            EXPECT_TRUE(testing::internal::RE::FullMatch(out, testing::internal::RE(c.pattern))) << out;
        }
    }
}
