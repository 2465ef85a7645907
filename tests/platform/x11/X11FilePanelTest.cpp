// The file selector of a frame in an X window runs the desktop's file dialog: a fake zenity first
// on PATH records its arguments and answers as told (paths with spaces and non-ASCII letters,
// exit statuses, a slow user); the real zenity, typed into by xdotool, returns the path typed.

#include "TestDisplay.h"

#include "DesktopFileDialog.h"
#include "SystemWindow.h"
#include "X11Windows.h"

#include "CFileSelector.h"
#include "CFrame.h"
#include "RunLoop.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace GUI;
using std::chrono::milliseconds;

namespace {

// Tests run a frame's file selector, in an X window, against a fake zenity that is first on PATH
// and checks what the selector sends and reads back. The script records its arguments
// NUL-separated in the file named by RDX_FAKE_ARGS, prints RDX_FAKE_OUTPUT and exits with
// RDX_FAKE_STATUS. SetUp builds a temporary folder holding the script, points PATH and the
// environment at it, and makes the host window and frame; TearDown undoes all of it. A run with a
// listener is finished by pumping system-window events and the run loop until EndListener counts
// an end message. One test wraps the real zenity and types into it with xdotool; the last calls
// the dialog-program choice and kdialog argument builder directly.
struct EndListener : CBaseObject {
    CMessageResult notify(CBaseObject*, const char* message) override
    {
        if (message == CNewFileSelector::kSelectEndMessage)
            ++ends;
        return kMessageNotified;
    }
    // Tests read this before a run and wait for it to grow, so one listener can serve several
    // selectors in a row.
    int ends = 0;
};

// Records its arguments (NUL-separated) where RDX_FAKE_ARGS says, prints RDX_FAKE_OUTPUT, sleeps
// RDX_FAKE_SLEEP seconds when set, and exits with RDX_FAKE_STATUS (0 by default). Ended while it
// sleeps (a cancel), it ends its sleep too: an orphaned sleep would hold the test's output open.
const char* const fakeDialog = R"(#!/bin/sh
for a in "$@"; do printf '%s\0' "$a"; done > "$RDX_FAKE_ARGS"
if [ -n "$RDX_FAKE_SLEEP" ]; then
    trap 'kill $sleeper 2>/dev/null; exit 143' TERM
    sleep "$RDX_FAKE_SLEEP" &
    sleeper=$!
    wait $sleeper
fi
printf '%s' "$RDX_FAKE_OUTPUT"
exit ${RDX_FAKE_STATUS:-0}
)";

class X11FilePanel : public testing::Test {
protected:
    void SetUp() override
    {
        X11TEST_REQUIRE_DISPLAY();
        ASSERT_TRUE(host.ok());
        // mkdtemp rewrites the XXXXXX in place, so the array must be writable; afterwards it holds
        // the folder's real name.
        char folder[] = "/tmp/rdx-panel-XXXXXX";
        ASSERT_TRUE(mkdtemp(folder));
        directory = folder;
        fakeFolder = directory + "/bin";
        mkdir(fakeFolder.c_str(), 0755);
        // The temporary stream is closed at the end of this statement, before chmod makes the
        // script executable and before any run executes it.
        std::ofstream(fakeFolder + "/zenity") << fakeDialog;
        chmod((fakeFolder + "/zenity").c_str(), 0755);
        argsFile = directory + "/args";
        // PATH may be unset; it is kept so TearDown, and the real-zenity test, can put it back.
        savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        // The fake folder comes first, so the selector finds this zenity before any installed one.
        setenv("PATH", (fakeFolder + ":" + savedPath).c_str(), 1);
        setenv("RDX_FAKE_ARGS", argsFile.c_str(), 1);
        // chooseDialogProgram answers "KDE" with kdialog (see the last test), so a KDE session's
        // value is removed here to keep it from steering the selector away from the fake zenity.
        unsetenv("XDG_CURRENT_DESKTOP");
        hostWindow = host.createWindow(100, 80, 320, 220);
        // The frame gets the host's XCB window id, carried in a pointer, as its parent.
        frame = new CFrame(CRect(0, 0, 320, 220), reinterpret_cast<void*>(std::uintptr_t(hostWindow)), nullptr);
        ASSERT_NE(frame->getNativeView(), nullptr);
    }
    void TearDown() override
    {
        setenv("PATH", savedPath.c_str(), 1);
        for (const char* name : {"RDX_FAKE_ARGS", "RDX_FAKE_OUTPUT", "RDX_FAKE_STATUS", "RDX_FAKE_SLEEP"})
            unsetenv(name);
        if (frame)
            frame->forget();
        if (hostWindow)
            host.destroyWindow(hostWindow);
        // Removes the script, the args file and any file a test made; the single quotes pass the
        // folder name to the shell as one word.
        std::system(("rm -rf '" + directory + "'").c_str());
    }

    // The script overwrites the file on each run, so this reads the last dialog's arguments only.
    // Splitting at NUL keeps arguments with spaces, non-ASCII letters or a newline (as in
    // "--separator=\n") whole.
    std::vector<std::string> recordedArguments() const
    {
        std::ifstream in(argsFile, std::ios::binary);
        std::vector<std::string> out;
        std::string argument;
        while (std::getline(in, argument, '\0'))
            out.push_back(argument);
        return out;
    }
    static std::vector<std::string> results(const CNewFileSelector* selector)
    {
        std::vector<std::string> out;
        for (long i = 0; i < selector->getNumSelectedFiles(); ++i)
            out.push_back(selector->getSelectedFile(i));
        return out;
    }
    // Each poll reads pending X events, pumps the current run loop once, presents windows and only
    // then asks done; it returns false if the limit (10 s by default) passes first.
    bool pumpUntil(const std::function<bool()>& done, milliseconds limit = milliseconds(10000))
    {
        return x11test::pollUntil(
            [&] {
                readSystemWindowEvents();
                platform::runloop::RunLoop::current().pump();
                presentSystemWindows();
                return done();
            },
            limit);
    }

    x11test::TestDisplay host;
    xcb_window_t hostWindow = 0;
    CFrame* frame = nullptr;
    std::string directory;
    std::string fakeFolder;
    std::string argsFile;
    std::string savedPath;
};

// Where PATH finds zenity now; empty when it does not.
std::string zenityPath()
{
    std::string path;
    // command -v runs in the shell popen starts; only the first line of its answer is kept.
    if (FILE* which = popen("command -v zenity", "r")) {
        char line[4096] = {};
        if (std::fgets(line, sizeof line, which))
            path = line;
        pclose(which);
    }
    // Strips the line end fgets keeps, so the result can be used as a path.
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r'))
        path.pop_back();
    return path;
}

bool contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

} // namespace

TEST_F(X11FilePanel, SettingsBecomeTheDialogsArgumentsAndItsLinesTheResults)
{
    struct Case {
        const char* name;
        CNewFileSelector::Style style;
        std::function<void(CNewFileSelector*)> set;
        // The check is a subset test, so arguments a case does not list, such as --attach, do not
        // fail it.
        std::vector<std::string> arguments;   // each among the recorded ones
        std::string output;
        std::vector<std::string> results;
    };
    // An extension given as "mid" is expected to become the filter "--file-filter=*.mid".
    const CFileExtension midi("MIDI File", "mid");
    // The last case's output is two newline-ended lines; its trailing newline must not make an
    // empty third result, so exactly "/tmp/one.mid" and "/tmp/two words.mid" are expected.
    const Case cases[] = {
        {"open, with title, filter and folder", CNewFileSelector::kSelectFile,
         [&](CNewFileSelector* s) {
             s->setTitle("Load Rhythm");
             s->addFileExtension(midi);
             s->setInitialDirectory("/tmp/my rhythms");
         },
         {"--file-selection", "--title=Load Rhythm", "--file-filter=*.mid", "--filename=/tmp/my rhythms/"},
         "/tmp/my rhythms/Groove ğüş 1.mid\n", {"/tmp/my rhythms/Groove ğüş 1.mid"}},
        {"save with the initial name", CNewFileSelector::kSelectSaveFile,
         [](CNewFileSelector* s) {
             s->setInitialDirectory("/tmp");
             s->setDefaultSaveName("Fill ş.mid");
         },
         {"--save", "--confirm-overwrite", "--filename=/tmp/Fill ş.mid"}, "/tmp/Fill ş.mid\n", {"/tmp/Fill ş.mid"}},
        {"folder", CNewFileSelector::kSelectDirectory, [](CNewFileSelector*) {}, {"--directory"}, "/tmp/a folder\n",
         {"/tmp/a folder"}},
        {"multiple", CNewFileSelector::kSelectFile, [](CNewFileSelector* s) { s->setAllowMultiFileSelection(true); },
         {"--multiple", "--separator=\n"}, "/tmp/one.mid\n/tmp/two words.mid\n", {"/tmp/one.mid", "/tmp/two words.mid"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake prints this verbatim; the selector is expected to turn its lines into the
        // results.
        setenv("RDX_FAKE_OUTPUT", c.output.c_str(), 1);
        // A new selector per case, forgotten at the end, so no setting carries over into the next
        // case.
        CNewFileSelector* selector = CNewFileSelector::create(frame, c.style);
        c.set(selector);
        EXPECT_TRUE(selector->runModal());
        const std::vector<std::string> recorded = recordedArguments();
        for (const std::string& argument : c.arguments)
            EXPECT_TRUE(contains(recorded, argument)) << "missing " << argument;
        EXPECT_EQ(results(selector), c.results);
        selector->forget();
    }
}

TEST_F(X11FilePanel, CancelAFailedDialogAndNoDialogAtAll)
{
    EndListener listener;
    // Exit statuses 1 and 3 both count as no choice: runModal is false and no file is kept, even
    // though the fake prints "/tmp/never.mid".
    for (const char* status : {"1", "3"}) {
        SCOPED_TRACE(testing::Message() << "exit " << status);
        setenv("RDX_FAKE_STATUS", status, 1);
        setenv("RDX_FAKE_OUTPUT", "/tmp/never.mid\n", 1);
        CNewFileSelector* selector = CNewFileSelector::create(frame);
        EXPECT_FALSE(selector->runModal());
        EXPECT_EQ(selector->getNumSelectedFiles(), 0);
        const int before = listener.ends;
        // With a listener, run only starts the dialog; its end reaches the listener while the loop
        // is pumped.
        ASSERT_TRUE(selector->run(&listener));
        EXPECT_TRUE(pumpUntil([&] { return listener.ends > before; })) << "the delegate hears the end";
        EXPECT_EQ(selector->getNumSelectedFiles(), 0);
        selector->forget();
    }
    // The temporary folder holds only bin/ and the args file, so neither program is found, and
    // both kinds of run report false at once.
    setenv("PATH", directory.c_str(), 1);   // neither zenity nor kdialog
    CNewFileSelector* selector = CNewFileSelector::create(frame);
    EXPECT_FALSE(selector->run(&listener));
    EXPECT_FALSE(selector->runModal());
    selector->forget();
}

TEST_F(X11FilePanel, TheSheetReturnsAtOnceAndEndsWhenThePumpSeesTheChildEnd)
{
    EndListener listener;
    // Half a second of sleep lets the 400 ms bound below tell a call that returns at once from one
    // that waits for the dialog.
    setenv("RDX_FAKE_SLEEP", "0.5", 1);
    setenv("RDX_FAKE_OUTPUT", "/tmp/later.mid\n", 1);
    CNewFileSelector* selector = CNewFileSelector::create(frame);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(selector->run(&listener));
    EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(400)) << "the call does not wait";
    EXPECT_EQ(listener.ends, 0);
    ASSERT_TRUE(pumpUntil([&] { return listener.ends == 1; }));
    EXPECT_EQ(results(selector), std::vector<std::string>{"/tmp/later.mid"});
    // The dialog is expected to be attached to the host window, by its XCB id.
    EXPECT_TRUE(contains(recordedArguments(), "--attach=" + std::to_string(hostWindow))) << "over the host's window";

    // Cancel ends a dialog still shown.
    setenv("RDX_FAKE_SLEEP", "30", 1);
    ASSERT_TRUE(selector->run(&listener));
    // Pumps for 200 ms so the fake has started and is sleeping when cancel comes; its TERM trap
    // then ends the sleep too.
    pumpUntil([] { return false; }, milliseconds(200));
    const auto cancelled = std::chrono::steady_clock::now();
    selector->cancel();
    // cancel reports the end at once: the count goes from 1 to 2 without another pump.
    EXPECT_EQ(listener.ends, 2);
    // With a 30-second sleep, returning within 2 s shows the child was ended, not waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, milliseconds(2000));
    selector->forget();
}

// A host that ignores SIGCHLD leaves no child to wait for: the dialog's end is seen all the
// same, and its answer is what it printed.
TEST_F(X11FilePanel, AHostIgnoringChildSignalsStillHearsTheAnswer)
{
    // With SIGCHLD ignored the kernel reaps ended children itself, so waitpid finds none; the end
    // must still be noticed and the printed output read.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction saved {};
    ASSERT_EQ(sigaction(SIGCHLD, &ignore, &saved), 0);
    struct Case {
        const char* output;
        const char* status;
        std::vector<std::string> results;
    };
    // A printed path with status 0 gives that one result; empty output with status 1 gives none.
    const Case cases[] = {{"/tmp/ignored.mid\n", "0", {"/tmp/ignored.mid"}}, {"", "1", {}}};
    EndListener listener;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        setenv("RDX_FAKE_OUTPUT", c.output, 1);
        setenv("RDX_FAKE_STATUS", c.status, 1);
        CNewFileSelector* selector = CNewFileSelector::create(frame);
        const int before = listener.ends;
        ASSERT_TRUE(selector->run(&listener));
        EXPECT_TRUE(pumpUntil([&] { return listener.ends > before; })) << "the dialog's end is seen";
        EXPECT_EQ(results(selector), c.results);
        // When the end was never seen, cancel ends the dialog before the selector is forgotten.
        if (listener.ends == before)
            selector->cancel();
        selector->forget();
    }
    sigaction(SIGCHLD, &saved, nullptr);
}

TEST_F(X11FilePanel, TheRealZenityReturnsTheTypedPath)
{
    // The real PATH, so zenityPath finds the installed zenity rather than the fake one.
    setenv("PATH", savedPath.c_str(), 1);
    if (zenityPath().empty()) {
        // Under CI a missing zenity is a failure; elsewhere the test is skipped.
        if (std::getenv("CI"))
            FAIL() << "zenity is not installed";
        GTEST_SKIP() << "zenity is not installed";
    }
    // The real zenity, bounded: a user who never comes must not hold the test forever.
    std::ofstream(fakeFolder + "/zenity") << "#!/bin/sh\nexec timeout 30 '" << zenityPath() << "' \"$@\"\n";
    // The wrapper, now holding the real zenity's path, is first on PATH again.
    setenv("PATH", (fakeFolder + ":" + savedPath).c_str(), 1);
    // The file name has a space, so the typed path and the result must keep it whole.
    const std::string file = directory + "/pick me.mid";
    std::ofstream(file) << "MThd";
    std::atomic<bool> typed{false};
    // The user thread waits up to 20 s for a window titled as set below, focuses it, waits 700 ms,
    // types the full path, then presses Return.
    std::thread user([&] {
        const std::string find =
            "timeout 20 xdotool search --sync --name 'Pick a Rhythm' windowfocus --sync >/dev/null 2>&1";
        const bool found = std::system(find.c_str()) == 0;
        std::this_thread::sleep_for(milliseconds(700));
        if (found)
            std::system(("xdotool type --delay 20 '" + file + "' && sleep 0.5 && xdotool key Return").c_str());
        typed = true;
    });
    CNewFileSelector* selector = CNewFileSelector::create(frame);
    selector->setTitle("Pick a Rhythm");
    selector->setInitialDirectory(directory.c_str());
    // Blocks the main thread while the user thread finds the dialog and types into it.
    const bool chosen = selector->runModal();
    user.join();
    EXPECT_TRUE(typed);
    EXPECT_TRUE(chosen);
    EXPECT_EQ(results(selector), std::vector<std::string>{file});
    selector->forget();
}

TEST(X11DialogProgram, KdeDesktopsAndMissingProgramsChooseTheOther)
{
    using platform::x11::DialogProgram;
    // Each lambda answers, for a program name, whether that program is available.
    const auto both = [](const char*) { return true; };
    const auto onlyKdialog = [](const char* p) { return std::string(p) == "kdialog"; };
    const auto none = [](const char*) { return false; };
    // A KDE desktop picks kdialog when both are there, another desktop picks zenity, an empty
    // desktop with only kdialog picks it, and with neither the optional is empty.
    EXPECT_EQ(platform::x11::chooseDialogProgram("GNOME", both), DialogProgram::zenity);
    EXPECT_EQ(platform::x11::chooseDialogProgram("KDE", both), DialogProgram::kdialog);
    EXPECT_EQ(platform::x11::chooseDialogProgram("", onlyKdialog), DialogProgram::kdialog);
    EXPECT_FALSE(platform::x11::chooseDialogProgram("", none).has_value());

    platform::headless::FilePanelSettings save;
    save.kind = platform::headless::FilePanelKind::save;
    save.directory = "/tmp";
    save.fileName = "a.mid";
    save.allowedFileTypes = {"*.mid", "*.midi"};
    // kdialog gets the save path as directory plus file name, the filters joined by spaces, and
    // --attach and the window id as two arguments, unlike zenity's single --attach=id.
    const std::vector<std::string> expected{"kdialog", "--getsavefilename", "/tmp/a.mid", "*.mid *.midi", "--attach", "42"};
    EXPECT_EQ(platform::x11::dialogArguments(DialogProgram::kdialog, save, 42), expected);
}
