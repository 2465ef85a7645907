// rdx-vsthost as a user runs it on an X display: the editor of a plug-in in a window titled
// "rdx-vsthost", a screenshot of it at exit, a click sent by xdotool reaching the plug-in, the
// editor's window a child of the host's; and the errors it gives without an editor or a display.

#include "ERect.h"
#include "FramePng.h"
#include "VstHost.h"
#include "VstOpcodes.h"
#include "ImageSurface.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct Outcome {
    int status = -1;
    std::string output;
};

// Runs a shell command line, with standard error joined to the output.
Outcome run(const std::string& command)
{
    Outcome result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), int(buffer.size()), pipe))
        result.output += buffer.data();
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::array<int, 3> rgb(const platform::draw::ImageSurface& image, int x, int y)
{
    const platform::draw::Pixel p = image.pixel(x, y);
    return {p.red, p.green, p.blue};
}

const std::string tool = RDX_VSTHOST_TOOL;
const std::string probe = RDX_EDITOR_PROBE;

class VstHostTool : public testing::Test {
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            if (std::getenv("CI"))
                FAIL() << "no DISPLAY: run the x11 tests under xvfb-run";
            GTEST_SKIP() << "no DISPLAY";
        }
    }
};

TEST_F(VstHostTool, ScreenshotShowsTheEditor)
{
    testfiles::TempFolder folder;
    const std::string shot = folder.path() + "/shot.png";
    const Outcome r = run(tool + " --plugin " + probe + " --editor --seconds 0.5 --screenshot " + shot);
    ASSERT_EQ(r.status, 0) << r.output;
    const auto picture = rdx::readPicture(shot);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->width(), 300);
    ASSERT_EQ(picture->height(), 200);
    EXPECT_EQ(rgb(*picture, 30, 30), (std::array<int, 3>{0, 120, 200})) << "the switch, off";
    EXPECT_EQ(rgb(*picture, 200, 150), (std::array<int, 3>{40, 40, 40})) << "the frame's background";
}

TEST_F(VstHostTool, ClickSentByXdotoolReachesThePlugin)
{
    // The tool in the background; xdotool waits for its window, the script for the editor inside
    // it to be viewable (the host's window is named before the editor opens in it), then xdotool
    // clicks the switch, as a user does once the editor shows.
    const Outcome r = run(tool + " --plugin " + probe + " --editor --seconds 4 --print-param 0 & " +
                          "w=$(xdotool search --sync --name '^rdx-vsthost$' | head -n 1); " +
                          "for i in $(seq 30); do " +
                          "c=$(xwininfo -children -id $w | sed -n 's/^ *\\(0x[0-9a-f]*\\) .*/\\1/p' | head -n 1); " +
                          "[ -n \"$c\" ] && xwininfo -id $c | grep -q IsViewable && break; sleep 0.1; done; " +
                          "xdotool mousemove --window $w 30 30 click 1 >/dev/null; " +
                          "sleep 0.3; xwininfo -root -tree; wait");
    EXPECT_NE(r.output.find("parameter 0 \"Switch\": 1 \"On\""), std::string::npos) << r.output;
    // xwininfo lists the editor's 300x200 window right under the host's.
    const std::size_t host = r.output.find("\"rdx-vsthost\": ()  300x200");
    ASSERT_NE(host, std::string::npos) << r.output;
    EXPECT_NE(r.output.find("1 child:", host), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("(has no name): ()  300x200+0+0", host), std::string::npos) << r.output;
}

TEST_F(VstHostTool, ParametersSetBeforeTheEditorOpensShowInIt)
{
    testfiles::TempFolder folder;
    const std::string shot = folder.path() + "/shot.png";
    const Outcome r = run(tool + " --plugin " + probe + " --param 0=1 --editor --seconds 0.3 --print-param 0 --screenshot " +
                      shot);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("parameter 0 \"Switch\": 1 \"On\""), std::string::npos) << r.output;
    const auto picture = rdx::readPicture(shot);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(rgb(*picture, 30, 30), (std::array<int, 3>{240, 200, 0})) << "the switch, on";
}

TEST_F(VstHostTool, RenderPlaysOnAThreadMeanwhile)
{
    // Blocks rendered off the host's main thread (the pre-roll runs on it).
    const auto blocks = [](const std::string& output) {
        const std::string key = "parameter 1 \"Blocks\": 0 \"";
        const std::size_t at = output.find(key);
        return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + key.size());
    };
    const Outcome still = run(tool + " --plugin " + probe + " --seconds 1 --print-param 1");
    const Outcome rendering = run(tool + " --plugin " + probe + " --seconds 1 --render --print-param 1");
    ASSERT_EQ(still.status, 0) << still.output;
    ASSERT_EQ(rendering.status, 0) << rendering.output;
    EXPECT_EQ(blocks(still.output), 0) << still.output;
    // A second is 86 blocks of 512 frames at 44.1 kHz, paced in real time.
    EXPECT_GE(blocks(rendering.output), 40) << rendering.output;
    EXPECT_LE(blocks(rendering.output), 120) << rendering.output;
}

TEST_F(VstHostTool, Errors)
{
    struct Case {
        std::string arguments;
        std::string message;
    };
    const Case cases[] = {
        {"--plugin /nonexistent.so", "rdx-vsthost: cannot load the plug-in /nonexistent.so"},
        {"--plugin " + probe + " --param 0", "--param wants INDEX=VALUE"},
        {"--plugin " + probe + " --param 5=1", "--param 5: the plug-in has 2 parameters"},
        {"--plugin " + probe + " --screenshot x.png", "--screenshot needs --editor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Outcome r = run(tool + " " + c.arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
    const Outcome noDisplay = run("env -u DISPLAY " + tool + " --plugin " + probe + " --editor --seconds 1");
    EXPECT_EQ(noDisplay.status, 2);
    EXPECT_NE(noDisplay.output.find("no X display"), std::string::npos) << noDisplay.output;
}

} // namespace

namespace {

// In the host's own process with no display: the editor's rectangle still answers and
// effEditOpen answers 0, and the idle and close that may follow do nothing harmful.
TEST(EditorWithoutDisplay, OpenAnswersZeroAndTheRectangleStillAnswers)
{
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    {
        rdx::vsthost::PluginLibrary library(probe);
        rdx::vsthost::HostedPlugin plugin(library.entry());
        EXPECT_NE(plugin.effect().flags & effFlagsHasEditor, 0);
        ERect* rect = nullptr;
        EXPECT_EQ(plugin.dispatch(effEditGetRect, 0, 0, &rect), 1);
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->right - rect->left, 300);
        EXPECT_EQ(rect->bottom - rect->top, 200);
        EXPECT_EQ(plugin.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(std::uintptr_t(0x200001))), 0);
        plugin.dispatch(effEditIdle);
        plugin.dispatch(effEditClose);
    }
    if (display)
        setenv("DISPLAY", saved.c_str(), 1);
}

} // namespace
