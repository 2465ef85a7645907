// The alert window of message boxes on an X server: what it shows and says of itself (read with
// xprop and from its pixels), the ways a user dismisses it (xdotool and XTest from the test's
// thread while the alert's own thread waits in the call), one alert at a time, its place and
// focus, and its end when the plug-in closes.

#include "Alert.h"
#include "AlertPicture.h"
#include "AlertWindow.h"
#include "Connection.h"
#include "EditorWindow.h"
#include "SilentDisplay.h"
#include "TestDisplay.h"

#include "ImageSurface.h"
#include "TextFont.h"

#include <gtest/gtest.h>

#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/uio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using platform::x11::AlertPicture;
using platform::x11::shownAlertWindow;

const char* const reinstallText = "Unable to find some samples. Please re-install Brennic Ritmova Drum.";

// The standard output of a command line.
std::string output(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[512];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

std::string hex(std::uint32_t window)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", window);
    return text;
}

// The bytes of a window's property.
std::string property(x11test::TestDisplay& display, xcb_window_t window, const char* name)
{
    xcb_connection_t* c = display.connection();
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, display.internAtom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr);
    std::string out;
    if (reply) {
        const char* data = static_cast<const char*>(xcb_get_property_value(reply));
        out.assign(data, std::size_t(xcb_get_property_value_length(reply)) * (reply->format / 8));
    }
    std::free(reply);
    return out;
}

// Pixels of image in the rows top .. bottom - 1 (inside the one-pixel frame) unlike colour.
int pixelsUnlike(const platform::draw::ImageSurface& image, int top, int bottom, platform::draw::Pixel colour)
{
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 1; x + 1 < image.width(); ++x)
            count += image.pixel(x, y) != colour;
    return count;
}

// RandR 1.5's SetMonitor, sent as raw bytes (the generated request of some libxcb versions
// miscounts its length): a monitor of no outputs at (x, 0), width x height. False when refused.
bool setMonitor(xcb_connection_t* c, xcb_window_t root, xcb_atom_t name, int x, int width, int height)
{
    struct Request {
        std::uint8_t major;
        std::uint8_t minor;
        std::uint16_t length;
        std::uint32_t window;
        xcb_randr_monitor_info_t monitor;
    } request{};
    static_assert(sizeof(Request) == 32, "the request is 8 words");
    request.window = root;
    request.monitor.name = name;
    request.monitor.x = std::int16_t(x);
    request.monitor.width = std::uint16_t(width);
    request.monitor.height = std::uint16_t(height);
    request.monitor.width_in_millimeters = 300;
    request.monitor.height_in_millimeters = 300;
    const xcb_protocol_request_t protocol{2, &xcb_randr_id, XCB_RANDR_SET_MONITOR, 1};
    struct iovec parts[4];
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof request;
    parts[3].iov_base = nullptr;
    parts[3].iov_len = 0;
    const unsigned int sequence = xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &protocol);
    xcb_generic_error_t* error = xcb_request_check(c, xcb_void_cookie_t{sequence});
    std::free(error);
    return error == nullptr;
}

class X11Alert : public testing::Test {
protected:
    void SetUp() override
    {
        X11TEST_REQUIRE_DISPLAY();
        ASSERT_TRUE(display_.ok());
        platform::setAlertWindow(&platform::x11::showAlertWindow);
    }
    void TearDown() override
    {
        // A test that failed half-way leaves no alert behind.
        stop_.dismiss();
        for (std::thread& t : threads_)
            t.join();
        platform::setAlertWindow(nullptr);
    }

    // Shows an alert on a thread of its own, as the loader does; returned counts the calls done.
    void start(const std::string& title, const std::string& text)
    {
        threads_.emplace_back([this, title, text] {
            const platform::AlertStopScope scope(stop_);
            platform::showAlert(title, text);
            ++returned_;
        });
    }
    // The alert window once it shows (drawn), else 0. (A later alert's window may have the id of
    // an earlier one: the server hands a new connection the ids of one that has gone.)
    std::uint32_t waitForAlert()
    {
        std::uint32_t window = 0;
        x11test::pollUntil([&] { return (window = shownAlertWindow()) != 0; }, 10000ms);
        return window;
    }
    bool waitReturned(int count) { return x11test::pollUntil([&] { return returned_ >= count; }, 5000ms); }
    // The window's place on the root.
    std::pair<int, int> origin(std::uint32_t window)
    {
        xcb_connection_t* c = display_.connection();
        xcb_translate_coordinates_reply_t* reply =
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, display_.root(), 0, 0), nullptr);
        const std::pair<int, int> out = reply ? std::pair<int, int>{reply->dst_x, reply->dst_y} : std::pair<int, int>{};
        std::free(reply);
        return out;
    }
    void closeThroughWindowManager(std::uint32_t window)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = display_.internAtom("WM_PROTOCOLS");
        message.data.data32[0] = display_.internAtom("WM_DELETE_WINDOW");
        xcb_send_event(display_.connection(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        display_.sync();
    }

    x11test::TestDisplay display_;
    platform::AlertStop stop_;
    std::vector<std::thread> threads_;
    std::atomic<int> returned_{0};
};

TEST_F(X11Alert, ShowsItsTitleAndTextUntilReturnIsPressed)
{
    // A blank dialog first: the title alone over the button.
    start("ERROR", "");
    const std::uint32_t blankWindow = waitForAlert();
    ASSERT_NE(blankWindow, 0u);
    const auto blank = rdx::vsthost::windowImage(display_.connection(), blankWindow);
    ASSERT_TRUE(blank);
    const auto blankLayout = AlertPicture::create("ERROR", "");
    const platform::draw::Pixel background = blank->pixel(5, 5);
    EXPECT_EQ(pixelsUnlike(*blank, blankLayout->textArea().bottom(), blankLayout->okButton().y, background), 0);
    EXPECT_GT(pixelsUnlike(*blank, blankLayout->textArea().y, blankLayout->textArea().bottom(), background), 20)
        << "the title is drawn";
    std::system("xdotool key Return");
    ASSERT_TRUE(waitReturned(1));

    start("ERROR", reinstallText);
    const std::uint32_t window = waitForAlert();
    ASSERT_NE(window, 0u);
    EXPECT_NE(output("xprop -id " + hex(window) + " WM_NAME").find("= \"ERROR\""), std::string::npos);
    EXPECT_NE(output("xprop -id " + hex(window) + " _NET_WM_NAME").find("= \"ERROR\""), std::string::npos);
    const auto layout = AlertPicture::create("ERROR", reinstallText);
    EXPECT_EQ(display_.size(window), (std::pair<int, int>{layout->width(), layout->height()}));
    EXPECT_EQ(layout->textLines().size(), 2u) << "wrapped to a readable width";
    const auto image = rdx::vsthost::windowImage(display_.connection(), window);
    ASSERT_TRUE(image);
    // Where the blank dialog has nothing below its title, this one has the text.
    EXPECT_GT(pixelsUnlike(*image, blankLayout->textArea().bottom(), layout->textArea().bottom(), background), 200);
    EXPECT_EQ(returned_, 1) << "modal: the call waits for the user";

    std::system("xdotool key Return");
    EXPECT_TRUE(waitReturned(2));
    EXPECT_TRUE(x11test::pollUntil([] { return shownAlertWindow() == 0; }, 5000ms));
}

TEST_F(X11Alert, EachWayOfDismissingItEndsTheCall)
{
    struct Case {
        const char* name;
        std::function<void(std::uint32_t window)> dismiss;
    };
    const auto okCentre = [this](std::uint32_t window) {
        const auto layout = AlertPicture::create("ERROR", reinstallText);
        const auto [x, y] = origin(window);
        const platform::x11::Box& ok = layout->okButton();
        return std::pair<int, int>{x + ok.x + ok.width / 2, y + ok.y + ok.height / 2};
    };
    const Case cases[] = {
        {"Return", [](std::uint32_t) { std::system("xdotool key Return"); }},
        {"Escape", [](std::uint32_t) { std::system("xdotool key Escape"); }},
        {"keypad Enter", [](std::uint32_t) { std::system("xdotool key KP_Enter"); }},
        {"a click on OK",
         [&](std::uint32_t window) {
             const auto [x, y] = okCentre(window);
             display_.click(1, x, y);
         }},
        {"the window manager's close", [this](std::uint32_t window) { closeThroughWindowManager(window); }},
    };
    int done = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start("ERROR", reinstallText);
        const std::uint32_t window = waitForAlert();
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(x11test::pollUntil([&] { return display_.inputFocus() == window; }, 5000ms))
            << "the alert takes the keyboard focus";
        EXPECT_EQ(returned_, done);
        c.dismiss(window);
        ASSERT_TRUE(waitReturned(++done));
    }
}

TEST_F(X11Alert, APressOnOkReleasedElsewhereLeavesItUp)
{
    start("ERROR", reinstallText);
    const std::uint32_t window = waitForAlert();
    ASSERT_NE(window, 0u);
    const auto layout = AlertPicture::create("ERROR", reinstallText);
    const auto [x, y] = origin(window);
    const platform::x11::Box& ok = layout->okButton();
    display_.moveTo(x + ok.x + ok.width / 2, y + ok.y + ok.height / 2);
    display_.button(1, true);
    display_.moveTo(x + 5, y + 5);
    display_.button(1, false);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(returned_, 0);
    EXPECT_EQ(shownAlertWindow(), window);
    std::system("xdotool key Escape");
    EXPECT_TRUE(waitReturned(1));
}

TEST_F(X11Alert, AlertsFromTwoThreadsShowOneAfterTheOther)
{
    start("first", reinstallText);
    const std::uint32_t first = waitForAlert();
    ASSERT_NE(first, 0u);
    start("second", reinstallText);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(shownAlertWindow(), first) << "the second waits its turn";
    EXPECT_EQ(property(display_, first, "_NET_WM_NAME"), "first");
    std::system("xdotool key Return");
    std::uint32_t second = 0;
    ASSERT_TRUE(x11test::pollUntil(
        [&] {
            second = shownAlertWindow();
            return second != 0 && property(display_, second, "_NET_WM_NAME") == "second";
        },
        10000ms));
    EXPECT_EQ(returned_, 1);
    std::system("xdotool key Return");
    EXPECT_TRUE(waitReturned(2));
}

TEST_F(X11Alert, SaysItIsADialogAboveTheEditorsWindow)
{
    // The editor shows in a child window of the host's top-level window.
    const xcb_window_t host = display_.createWindow(40, 40, 300, 200);
    ASSERT_NE(host, 0u);
    xcb_connection_t* c = display_.connection();
    const xcb_window_t editor = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, editor, host, 10, 10, 100, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(c, editor);
    display_.sync();
    platform::x11::noteEditorWindow(editor);
    start("ERROR", reinstallText);
    const std::uint32_t window = waitForAlert();
    ASSERT_NE(window, 0u);
    const std::string id = hex(window);
    EXPECT_NE(output("xprop -id " + id + " _NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DIALOG"), std::string::npos);
    const std::string state = output("xprop -id " + id + " _NET_WM_STATE");
    EXPECT_NE(state.find("_NET_WM_STATE_ABOVE"), std::string::npos) << state;
    EXPECT_NE(state.find("_NET_WM_STATE_MODAL"), std::string::npos) << state;
    EXPECT_NE(output("xprop -id " + id + " WM_TRANSIENT_FOR").find(hex(host)), std::string::npos);
    EXPECT_NE(output("xprop -id " + id + " WM_PROTOCOLS").find("WM_DELETE_WINDOW"), std::string::npos);
    // A window of the host mapped over it later does not hide it.
    const auto [x, y] = origin(window);
    const xcb_window_t cover = display_.createWindow(x, y, 200, 100);
    EXPECT_TRUE(x11test::pollUntil([&] { return display_.children(display_.root()).back() == window; }, 5000ms));
    display_.destroyWindow(cover);
    std::system("xdotool key Return");
    ASSERT_TRUE(waitReturned(1));
    platform::x11::forgetEditorWindow(editor);
    display_.destroyWindow(host);

    // Without an editor shown it is a dialog of its own, still above the others.
    start("ERROR", reinstallText);
    const std::uint32_t alone = waitForAlert();
    ASSERT_NE(alone, 0u);
    EXPECT_EQ(output("xprop -id " + hex(alone) + " WM_TRANSIENT_FOR").find("window id"), std::string::npos);
    EXPECT_NE(output("xprop -id " + hex(alone) + " _NET_WM_STATE").find("_NET_WM_STATE_ABOVE"), std::string::npos);
    std::system("xdotool key Return");
    EXPECT_TRUE(waitReturned(2));
}

TEST_F(X11Alert, IsCentredOnTheMonitorThatHoldsThePointer)
{
    xcb_connection_t* c = display_.connection();
    const auto layout = AlertPicture::create("ERROR", reinstallText);
    const auto [screenWidth, screenHeight] = display_.size(display_.root());
    // Two monitors side by side, as RandR 1.5 describes them; the pointer on the right one.
    const int half = screenWidth / 2;
    bool twoMonitors = false;
    xcb_randr_query_version_reply_t* version = xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr);
    if (version && (version->major_version > 1 || version->minor_version >= 5)) {
        const char* names[] = {"ALERT-LEFT", "ALERT-RIGHT"};
        bool made = true;
        for (int i = 0; i < 2; ++i)
            made = setMonitor(c, display_.root(), display_.internAtom(names[i]), i * half, half, screenHeight) && made;
        twoMonitors = made;
    }
    std::free(version);
    const int monitorX = twoMonitors ? half : 0;
    const int monitorWidth = twoMonitors ? half : screenWidth;
    display_.moveTo(monitorX + 100, 300);

    start("ERROR", reinstallText);
    const std::uint32_t window = waitForAlert();
    ASSERT_NE(window, 0u);
    const auto [x, y] = origin(window);
    EXPECT_EQ(x, monitorX + (monitorWidth - layout->width()) / 2);
    EXPECT_EQ(y, (screenHeight - layout->height()) / 2);
    std::system("xdotool key Return");
    EXPECT_TRUE(waitReturned(1));
    if (twoMonitors) {
        xcb_randr_delete_monitor(c, display_.root(), display_.internAtom("ALERT-LEFT"));
        xcb_randr_delete_monitor(c, display_.root(), display_.internAtom("ALERT-RIGHT"));
        display_.sync();
    } else {
        std::printf("the server takes no RandR monitors: centred on the screen\n");
    }
}

TEST_F(X11Alert, BytesThatAreNoUtf8ShowAsReplacementCharacters)
{
    start("Fehler \xff", "Datei \xc3 fehlt");
    const std::uint32_t window = waitForAlert();
    ASSERT_NE(window, 0u);
    EXPECT_EQ(property(display_, window, "_NET_WM_NAME"), "Fehler \xEF\xBF\xBD");
    const auto layout = AlertPicture::create("Fehler \xff", "Datei \xc3 fehlt");
    ASSERT_EQ(layout->textLines().size(), 1u);
    EXPECT_EQ(layout->textLines()[0], "Datei \xEF\xBF\xBD fehlt");
    std::system("xdotool key Return");
    EXPECT_TRUE(waitReturned(1));
}

TEST_F(X11Alert, DismissingItsStopTakesItDownAtOnce)
{
    start("ERROR", reinstallText);
    const std::uint32_t window = waitForAlert();
    ASSERT_NE(window, 0u);
    const auto began = std::chrono::steady_clock::now();
    stop_.dismiss();
    ASSERT_TRUE(waitReturned(1));
    EXPECT_LT(std::chrono::steady_clock::now() - began, 2s);
    display_.sync();
    EXPECT_FALSE(display_.isViewable(window));
}

// The server's time limit is for the server: a user may take longer to answer.
TEST_F(X11Alert, StaysUpWhileTheUserTakesLongerThanTheServersLimit)
{
    start("ERROR", reinstallText);
    const std::uint32_t window = waitForAlert();
    ASSERT_NE(window, 0u);
    std::this_thread::sleep_for(platform::x11::Connection::answerLimit + 2s);
    EXPECT_EQ(returned_, 0);
    EXPECT_EQ(shownAlertWindow(), window);
    std::system("xdotool key Return");
    EXPECT_TRUE(waitReturned(1));
}

TEST_F(X11Alert, WithoutADisplayNothingShowsAndTheCallReturnsAtOnce)
{
    const std::string display = std::getenv("DISPLAY");
    ::unsetenv("DISPLAY");
    const auto began = std::chrono::steady_clock::now();
    const bool shown = platform::x11::showAlertWindow("ERROR", reinstallText, [] { return false; });
    testing::internal::CaptureStderr();
    platform::showAlert("ERROR", reinstallText);
    const std::string written = testing::internal::GetCapturedStderr();
    ::setenv("DISPLAY", display.c_str(), 1);
    EXPECT_FALSE(shown);
    EXPECT_EQ(written, std::string("ERROR: ") + reinstallText + "\n");
    EXPECT_LT(std::chrono::steady_clock::now() - began, 2s);
}

// A text longer than the window shows is cut there, and written whole to standard error as
// well; one that fits is not written.
TEST_F(X11Alert, ATextTheWindowCutsIsAlsoWrittenWholeToStandardError)
{
    struct Case {
        int lines;
        bool written;
    };
    const Case cases[] = {{AlertPicture::maxTextLines, false}, {AlertPicture::maxTextLines + 10, true}};
    int done = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        std::string text;
        for (int i = 1; i <= c.lines; ++i)
            text += "Missing sample " + std::to_string(i) + (i < c.lines ? "\n" : "");
        ASSERT_EQ(AlertPicture::create("ERROR", text)->textLines().size(), std::size_t(AlertPicture::maxTextLines));
        testing::internal::CaptureStderr();
        start("ERROR", text);
        const std::uint32_t window = waitForAlert();
        const bool focused = window != 0 && x11test::pollUntil([&] { return display_.inputFocus() == window; }, 5000ms);
        if (focused)
            std::system("xdotool key Return");
        const bool returned = focused && waitReturned(++done);
        const std::string written = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(returned);
        EXPECT_EQ(written, c.written ? "ERROR: " + text + "\n" : std::string());
        ASSERT_TRUE(x11test::pollUntil([] { return shownAlertWindow() == 0; }, 5000ms));
    }
}

// Shows an alert through the layer on a thread of its own (its alerts following stop, as the
// loader's do), DISPLAY naming display, and runs meanwhile (if any) on the test's thread. Whether
// the call returned within a generous deadline, what it wrote to standard error and how many
// set-ups the display answered. The display goes (closing its connections) before the thread is
// joined: the server going away ends a wait that has no limit of its own, so a test that fails
// still ends.
struct AlertOutcome {
    bool inTime = false;
    std::string written;
    int setUpsAnswered = 0;
};
using Meanwhile = std::function<void(const x11test::SilentDisplay& display, platform::AlertStop& stop,
                                     const std::atomic<bool>& returned)>;
AlertOutcome showAlertOn(std::unique_ptr<x11test::SilentDisplay> display, const Meanwhile& meanwhile = {})
{
    const char* previous = std::getenv("DISPLAY");
    const std::string saved = previous ? previous : "";
    ::setenv("DISPLAY", display->name().c_str(), 1);
    platform::setAlertWindow(&platform::x11::showAlertWindow);
    testing::internal::CaptureStderr();
    platform::AlertStop stop;
    std::atomic<bool> returned{false};
    std::thread alert([&] {
        const platform::AlertStopScope scope(stop);
        platform::showAlert("ERROR", reinstallText);
        returned = true;
    });
    if (meanwhile)
        meanwhile(*display, stop, returned);
    AlertOutcome outcome;
    outcome.inTime = x11test::pollUntil([&] { return returned.load(); }, 30000ms);
    outcome.setUpsAnswered = display->answered();
    display.reset();
    alert.join();
    outcome.written = testing::internal::GetCapturedStderr();
    platform::setAlertWindow(nullptr);
    if (previous)
        ::setenv("DISPLAY", saved.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
    return outcome;
}

// showAlertOn a relay of the real display shaped by stages. The relay's own set-up with the real
// server may go unanswered on a loaded machine (its 5 s patience runs out): then the case did
// not run, and runs again.
AlertOutcome showAlertThrough(const std::vector<x11test::SilentDisplay::Stage>& stages, const Meanwhile& meanwhile = {})
{
    AlertOutcome outcome;
    for (int attempt = 0; attempt < 3 && outcome.setUpsAnswered == 0; ++attempt) {
        auto display = std::make_unique<x11test::SilentDisplay>(x11test::SilentDisplay::Answer::relay, stages);
        if (!display->ok())
            break;
        outcome = showAlertOn(std::move(display), meanwhile);
    }
    return outcome;
}

// A "display" that takes the connection and never answers, or answers its set-up and then
// nothing (a stuck display, a forwarded port with nothing behind it, a server stopped half-way)
// does not hold the alert: after a few seconds it counts as no display and the text goes to
// standard error.
TEST(X11AlertDisplay, ADisplayThatStopsAnsweringCountsAsNone)
{
    using Answer = x11test::SilentDisplay::Answer;
    const struct {
        const char* name;
        Answer answer;
    } cases[] = {{"no answer at all", Answer::nothing}, {"the set-up answered, then nothing", Answer::setUpOnly}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto display = std::make_unique<x11test::SilentDisplay>(c.answer);
        ASSERT_TRUE(display->ok());
        const AlertOutcome outcome = showAlertOn(std::move(display));
        EXPECT_EQ(outcome.setUpsAnswered, c.answer == Answer::setUpOnly ? 1 : 0);
        EXPECT_TRUE(outcome.inTime) << "the alert waited for the display's answer";
        EXPECT_EQ(outcome.written, std::string("ERROR: ") + reinstallText + "\n");
    }
}

// The same for a real display that stops half-way: after so many bytes of its answers (inside a
// long reply of the keyboard's map, which xcb reads holding its lock; after the map; among the
// cursors and atoms; while cairo and the window are made; once the alert is up). The counts are
// this server's: others stop elsewhere, which is as good.
TEST(X11AlertDisplay, ADisplayThatStopsHalfWayCountsAsNone)
{
    X11TEST_REQUIRE_DISPLAY();
    const std::string line = std::string("ERROR: ") + reinstallText + "\n";
    for (const std::size_t bytes : {100, 12000, 19800, 24150, 24700}) {
        SCOPED_TRACE(bytes);
        const AlertOutcome outcome = showAlertThrough(x11test::SilentDisplay::stopAfter(bytes));
        EXPECT_EQ(outcome.setUpsAnswered, 1);
        EXPECT_TRUE(outcome.inTime) << "the alert waited for the display's answer";
        // After whatever the keyboard library says of the map it did not get.
        EXPECT_EQ(outcome.written.substr(outcome.written.size() - std::min(outcome.written.size(), line.size())), line)
            << outcome.written;
    }
}

// A server that trickles (a byte every 400 ms: never silent for the limit) holds the alert in
// whatever wait it is in, but a dismissal (the plug-in closing) ends it at once: in the set-up's
// answer, inside the keyboard's map (a long reply), among the cursors and atoms (the counts are
// this server's). The text that never showed goes to standard error.
TEST(X11AlertDisplay, ADismissalEndsItsWaitOnATricklingServerAtOnce)
{
    X11TEST_REQUIRE_DISPLAY();
    using Display = x11test::SilentDisplay;
    const Display::Pace trickle{1, 400ms};
    for (const std::size_t bytes : {0, 12000, 20000}) {
        SCOPED_TRACE(bytes);
        std::chrono::milliseconds took{-1};
        bool shown = false;   // as far as a display of a smaller answer may get
        const AlertOutcome outcome = showAlertThrough(
            {{bytes, Display::asTheyCome}, {Display::forEver, trickle}},
            [&](const Display& display, platform::AlertStop& stop, const std::atomic<bool>& returned) {
                if (!x11test::pollUntil([&] { return display.answered() == 1 && display.passed() >= bytes; }, 10000ms))
                    return;
                std::this_thread::sleep_for(1s);   // well into the trickle
                if (returned)
                    return;
                shown = shownAlertWindow() != 0;
                const auto began = std::chrono::steady_clock::now();
                stop.dismiss();
                if (x11test::pollUntil([&] { return returned.load(); }, 3000ms))
                    took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
            });
        EXPECT_EQ(outcome.setUpsAnswered, 1);
        EXPECT_GE(took.count(), 0) << "the dismissal did not end the alert within 3 s";
        EXPECT_LT(took.count(), 2000);
        EXPECT_EQ(outcome.written, shown ? std::string() : std::string("ERROR: ") + reinstallText + "\n");
    }
}

// A slow link that moves bytes is no stall, however long a transfer takes: an alert whose
// picture crawls to the server (20 KB/s, past the limit for what the kernel's send buffer holds)
// comes up and stays; so does one whose set-up answer and keyboard map come at 1.5 KB/s (each
// longer than the limit). Nothing goes to standard error.
TEST(X11AlertDisplay, ASlowLinkThatMovesBytesIsNoStall)
{
    X11TEST_REQUIRE_DISPLAY();
    using Display = x11test::SilentDisplay;
    const struct {
        const char* name;
        std::vector<Display::Stage> stages;
    } cases[] = {
        {"a crawl both ways", {{Display::forEver, {200, 10ms}}}},
        {"a slow set-up and map", {{9000, {150, 100ms}}, {Display::forEver, Display::asTheyCome}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool cameUp = false;
        bool stayed = false;
        const AlertOutcome outcome = showAlertThrough(
            c.stages, [&](const Display&, platform::AlertStop& stop, const std::atomic<bool>& returned) {
                const auto began = std::chrono::steady_clock::now();
                std::uint32_t window = 0;
                cameUp = x11test::pollUntil([&] { return returned || (window = shownAlertWindow()) != 0; }, 60000ms) &&
                         window != 0;
                if (cameUp) {
                    std::this_thread::sleep_for(1s);
                    stayed = !returned && shownAlertWindow() == window &&
                             std::chrono::steady_clock::now() - began > platform::x11::Connection::answerLimit;
                }
                stop.dismiss();
            });
        EXPECT_EQ(outcome.setUpsAnswered, 1);
        EXPECT_TRUE(cameUp);
        EXPECT_TRUE(stayed);
        EXPECT_TRUE(outcome.inTime);
        EXPECT_EQ(outcome.written, "");
    }
}

TEST(AlertText, WrapsBetweenWordsAndBreaksWordsWiderThanTheWidth)
{
    const auto font = platform::draw::TextFont::create("sans-serif", 13, false, false);
    ASSERT_TRUE(font);
    const double width = font->textWidth("Unable to find some");
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"Unable to find some samples.", {"Unable to find some", "samples."}},
        {"one\n\ntwo\r\n", {"one", "", "two"}},
        {"a\tb", {"a b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::x11::wrapText(*font, c.text, width), c.lines);
    }
    const std::string path = "/Library/Application Support/BrennicAudio/BrennicRitmovaDrum/samples/kick-natural.wav";
    const std::vector<std::string> lines = platform::x11::wrapText(*font, path, width);
    ASSERT_GT(lines.size(), 2u);
    std::string joined;
    for (const std::string& line : lines) {
        EXPECT_LE(font->textWidth(line.c_str()), width) << line;
        joined += line;
    }
    EXPECT_EQ(joined, "/Library/ApplicationSupport/BrennicAudio/BrennicRitmovaDrum/samples/kick-natural.wav");
}

} // namespace
