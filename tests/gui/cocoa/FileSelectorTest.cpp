// The file selector: file types, settings and results, and its panels on the headless back-end
// (queued answers, sheets ended by the run loop).

#include "NativeSupport.h"

#include "CFileSelector.h"
#include "CocoaFileSelector.h"

#include "FilePanel.h"
#include "FileTypes.h"

#include "Clock.h"
#include "RunLoop.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

using namespace GUI;
namespace ph = platform::headless;
namespace rl = platform::runloop;

namespace {

// A Mac OS type code from its four characters.
constexpr long typeCode(const char (&c)[5])
{
    // Packs the four characters high byte first: "Midi" gives 'M' << 24 | 'i' << 16 | 'd' << 8 |
    // 'i', which is 0x4D696469.
    return long(c[0]) << 24 | long(c[1]) << 16 | long(c[2]) << 8 | long(c[3]);
}

// Notes each end message with the number of results the selector holds by then.
struct Delegate : CBaseObject {
    CMessageResult notify(CBaseObject* sender, const char* message) override
    {
        // Other messages are answered unknown and not recorded.
        if (message != CNewFileSelector::kSelectEndMessage)
            return kMessageUnknown;
        // Recording the count at the moment the end message arrives shows whether the results were
        // filled in before the delegate was told.
        ends.push_back(static_cast<CNewFileSelector*>(sender)->getNumSelectedFiles());
        return kMessageNotified;
    }
    std::vector<long> ends;
};

// A selector released by forget (it is counted).
struct Release {
    // Selectors are reference-counted CBaseObjects, so the unique_ptr ends its share with forget
    // rather than delete.
    void operator()(CBaseObject* object) const { object->forget(); }
};
using Selector = std::unique_ptr<CNewFileSelector, Release>;

class FileSelectorTest : public testing::Test {
protected:
    // The record of panel runs outlives any one test, so each test starts and ends with it empty.
    FileSelectorTest() { ph::clearFilePanelRuns(); }
    ~FileSelectorTest() override
    {
        ph::clearFilePanelRuns();
        frame->forget();
        delegate->forget();
    }
    Selector make(CNewFileSelector::Style style)
    {
        return Selector(CNewFileSelector::create(frame, style));
    }
    std::vector<std::string> results(const CNewFileSelector& s)
    {
        std::vector<std::string> paths;
        // Indices 0 to count minus 1, in the selector's own order.
        for (long i = 0; i < s.getNumSelectedFiles(); ++i)
            paths.push_back(s.getSelectedFile(i));
        return paths;
    }

    rl::ScopedFakeClock clock;
    HostPlace place;   // outlives the frame
    CFrame* frame = new CFrame(CRect(0, 0, 100, 100), nullptr, nullptr);   // no window: modal runs
    Delegate* delegate = new Delegate;
};

} // namespace

TEST(FileExtension, EqualByExtensionElseMimeTypeElseTypeCode)
{
    struct Case {
        CFileExtension a;
        CFileExtension b;
        bool equal;
    };
    // The extension decides first: both "txt" means equal despite different descriptions and MIME
    // types, and two different extensions mean unequal even with the same MIME type. Only with no
    // extension on one side does the MIME type decide, and without either the type code decides.
    // Two entries with nothing to compare are unequal. Empty extensions are equal.
    const Case cases[] = {
        {{"Text", "txt"}, {"Other", "txt", "text/plain"}, true},
        {{"Text", "txt"}, {"Text", nullptr}, false},
        {{"Text", "txt", "text/plain"}, {"Text", "text", "text/plain"}, false},
        {{"A", nullptr, "audio/midi"}, {"B", "mid", "audio/midi"}, true},
        {{"A", nullptr, "audio/midi"}, {"A", nullptr, "audio/x-midi"}, false},
        {{"A", nullptr, nullptr, typeCode("Midi")}, {"B", nullptr, nullptr, typeCode("Midi")}, true},
        {{"A", nullptr, nullptr, typeCode("Midi")}, {"A", nullptr, nullptr, typeCode("TEXT")}, false},
        {{"A", nullptr}, {"A", nullptr}, false},
        {{"", ""}, {"All", ""}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.getDescription() << " / " << c.b.getDescription());
        // Both orders are checked, so equality must be symmetric.
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.b == c.a, c.equal);
    }
    const CFileExtension& all = CNewFileSelector::getAllFilesExtension();
    EXPECT_STREQ(all.getDescription(), "All Files");
    EXPECT_STREQ(all.getExtension(), "");
    EXPECT_EQ(all.getMimeType(), nullptr);
    // Each call returns the same object.
    EXPECT_EQ(&all, &CNewFileSelector::getAllFilesExtension());
}

TEST_F(FileSelectorTest, DefaultExtensionIsOneOfTheListAndSetOnce)
{
    Selector s = make(CNewFileSelector::kSelectFile);
    s->addFileExtension(CFileExtension("MIDI file", "mid", "audio/midi"));
    s->addFileExtension(CFileExtension("Text", "txt"));
    s->setDefaultExtension(CFileExtension("Plain text", "txt"));
    // "Plain text" with txt equals the listed Text, so the default points at that entry instead of
    // being added.
    ASSERT_EQ(s->getExtensions().size(), 2u) << "an equal listed type is not added again";
    EXPECT_EQ(s->getDefaultExtension(), s->getExtensions()[1]);

    // The warning goes to stderr, and the second default changes neither the list nor the default.
    testing::internal::CaptureStderr();
    s->setDefaultExtension(CFileExtension("Wave", "wav"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "GUI Warning: It's not allowed to set a default extension twice on a CFileSelector instance\n");
    EXPECT_EQ(s->getExtensions().size(), 2u);
    EXPECT_EQ(s->getDefaultExtension(), s->getExtensions()[1]);

    Selector other = make(CNewFileSelector::kSelectFile);
    // A default not already listed is appended and becomes the only entry.
    other->setDefaultExtension(CFileExtension("Wave", "wav"));
    ASSERT_EQ(other->getExtensions().size(), 1u) << "an unlisted default joins the list";
    EXPECT_STREQ(other->getDefaultExtension()->getExtension(), "wav");
}

TEST_F(FileSelectorTest, RunNeedsADelegate)
{
    Selector s = make(CNewFileSelector::kSelectFile);
    testing::internal::CaptureStderr();
    // Without a delegate, run fails, prints the message and opens no panel.
    EXPECT_FALSE(s->run(nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "You need to specify a delegate in CNewFileSelector::run (CBaseObject* delegate, void* parentWindow)\n");
    EXPECT_TRUE(ph::filePanelRuns().empty());
}

TEST_F(FileSelectorTest, OpenWithMultipleSelectionGivesEveryPathInOrder)
{
    Selector s = make(CNewFileSelector::kSelectFile);
    s->setTitle("Pick rhythms");
    s->setInitialDirectory("/tmp/rhythms");
    s->setAllowMultiFileSelection(true);
    // The answer order b, a, c is kept in the results as given, not sorted.
    ph::queueFilePanelAnswer({"/tmp/rhythms/b.mid", "/tmp/rhythms/a.mid", "/tmp/rhythms/c.mid"});
    EXPECT_TRUE(s->run(delegate));

    EXPECT_EQ(results(*s), (std::vector<std::string>{"/tmp/rhythms/b.mid", "/tmp/rhythms/a.mid", "/tmp/rhythms/c.mid"}));
    EXPECT_EQ(delegate->ends, std::vector<long>{3});
    ASSERT_EQ(ph::filePanelRuns().size(), 1u);
    const ph::FilePanelRun& run = ph::filePanelRuns()[0];
    EXPECT_FALSE(run.sheet) << "a frame without a window runs the panel modally";
    EXPECT_EQ(run.settings.kind, ph::FilePanelKind::open);
    EXPECT_EQ(run.settings.title, "Pick rhythms");
    EXPECT_EQ(run.settings.directory, "/tmp/rhythms");
    EXPECT_TRUE(run.settings.allowsMultipleSelection);
    EXPECT_FALSE(run.settings.canChooseDirectories);
    // -1, 3 (the count) and 100 are all out of range and give null.
    for (long index : {-1L, 3L, 100L})
        EXPECT_EQ(s->getSelectedFile(index), nullptr) << index;
}

TEST_F(FileSelectorTest, SaveGivesOnePathAndFoldersAreChosenWithoutMultipleSelection)
{
    Selector save = make(CNewFileSelector::kSelectSaveFile);
    save->setDefaultSaveName("Groove.mid");
    save->setAllowMultiFileSelection(true);
    // A save panel yields only the first path of the answer.
    ph::queueFilePanelAnswer({"/tmp/Groove.mid", "/tmp/ignored.mid"});
    EXPECT_TRUE(save->runModal());
    EXPECT_EQ(results(*save), std::vector<std::string>{"/tmp/Groove.mid"});
    EXPECT_EQ(ph::filePanelRuns()[0].settings.kind, ph::FilePanelKind::save);
    EXPECT_EQ(ph::filePanelRuns()[0].settings.fileName, "Groove.mid");

    Selector folder = make(CNewFileSelector::kSelectDirectory);
    // For folders, multiple selection reaches the panel as false even when asked for.
    folder->setAllowMultiFileSelection(true);
    ph::queueFilePanelAnswer({"/tmp/kits"});
    EXPECT_TRUE(folder->runModal());
    EXPECT_EQ(results(*folder), std::vector<std::string>{"/tmp/kits"});
    EXPECT_TRUE(ph::filePanelRuns()[1].settings.canChooseDirectories);
    EXPECT_FALSE(ph::filePanelRuns()[1].settings.allowsMultipleSelection);
}

TEST_F(FileSelectorTest, CancelAddsNothingButTellsTheDelegate)
{
    Selector s = make(CNewFileSelector::kSelectFile);
    ph::queueFilePanelCancel();
    // run answers true because the panel ran. The cancel leaves the results at 0 and ends with a
    // count of 0.
    EXPECT_TRUE(s->run(delegate));
    EXPECT_EQ(s->getNumSelectedFiles(), 0);
    EXPECT_EQ(delegate->ends, std::vector<long>{0});
    // Nothing queued: the panel ends as cancelled too, and a modal run says so.
    EXPECT_FALSE(s->runModal());
    EXPECT_EQ(s->getNumSelectedFiles(), 0);
    EXPECT_EQ(delegate->ends.size(), 2u) << "the delegate of the last run still hears the end";
}

TEST_F(FileSelectorTest, SheetEndsAtTheNextPump)
{
    // Giving the frame the host's view puts it in a window, so the panel opens as a sheet on that
    // window.
    ASSERT_TRUE(frame->initFrame(&place.host));
    Selector s = make(CNewFileSelector::kSelectFile);
    ph::queueFilePanelAnswer({"/tmp/one.mid"});
    EXPECT_TRUE(s->run(delegate));
    ASSERT_EQ(ph::filePanelRuns().size(), 1u);
    EXPECT_TRUE(ph::filePanelRuns()[0].sheet);
    EXPECT_EQ(ph::filePanelRuns()[0].parent, &place.window);
    EXPECT_TRUE(delegate->ends.empty()) << "not before the run loop turns";
    EXPECT_EQ(s->getNumSelectedFiles(), 0);

    // The caller lets go: the sheet's delegate object keeps the selector until the end.
    CNewFileSelector* running = s.release();
    rl::RunLoop::current().pump();
    EXPECT_EQ(delegate->ends, std::vector<long>{1});
    EXPECT_EQ(rl::RunLoop::current().timerCount(), 0u);
    running->forget();

    // Cancelled while it runs: ended at once, nothing added, the delegate told once.
    Selector again = make(CNewFileSelector::kSelectFile);
    ph::queueFilePanelAnswer({"/tmp/two.mid"});
    again->run(delegate);
    // Cancel ends the run at once and tells the delegate with 0. The pump that follows adds no
    // second end.
    again->cancel();
    EXPECT_EQ(delegate->ends, (std::vector<long>{1, 0}));
    rl::RunLoop::current().pump();
    EXPECT_EQ(delegate->ends.size(), 2u);
    EXPECT_TRUE(ph::filePanelRuns()[1].ended);
    EXPECT_FALSE(ph::filePanelRuns()[1].answer.ok);
}

TEST_F(FileSelectorTest, AllowedTypesInTheTypesOrder)
{
    Selector s = make(CNewFileSelector::kSelectFile);
    // Order follows the adds. An unknown MIME type falls back to *.rdx. The MIDI MIME type expands
    // to the database's globs. The type-code-only entry and the all-files entry add nothing. Text
    // gives *.txt.
    s->addFileExtension(CFileExtension("Pattern", "rdx", "application/x-no-such-type"));
    s->addFileExtension(CFileExtension("MIDI", "mid", "audio/midi"));
    s->addFileExtension(CFileExtension("Mac only", nullptr, nullptr, typeCode("TEXT")));
    s->addFileExtension(CNewFileSelector::getAllFilesExtension());
    s->addFileExtension(CFileExtension("Text", "txt"));
    s->runModal();
    ASSERT_EQ(ph::filePanelRuns().size(), 1u);
    std::vector<std::string> expected{"*.rdx"};
    const std::vector<std::string> midi = ph::globsOfMimeType("audio/midi");
    expected.insert(expected.end(), midi.begin(), midi.end());
    expected.push_back("*.txt");
    EXPECT_EQ(ph::filePanelRuns()[0].settings.allowedFileTypes, expected);
    EXPECT_NE(std::find(midi.begin(), midi.end(), "*.mid"), midi.end()) << "the system's MIME database";
}

TEST(FileTypes, GlobsFromEveryMimeFolderInOrder)
{
    testfiles::TempFolder home;
    testfiles::TempFolder system;
    for (const auto* folder : {&home, &system})
        std::filesystem::create_directories(folder->file("mime"));
    // globs2 lines are weight:type:glob with optional flags. The home folder's entries come first,
    // then the system ones. The system's repeat of *.rdx is not added twice, and *.RDX with its cs
    // flag is kept. The text/x-rdx-audio/x-rdx line does not match audio/x-rdx.
    std::ofstream(home.file("mime/globs2")) << "# comment\n60:audio/x-rdx:*.rdx\n50:audio/x-rdxs:*.rdxs\n";
    std::ofstream(system.file("mime/globs2")) << "50:audio/x-rdx:*.rdx\n50:audio/x-rdx:*.RDX:cs\n"
                                                 "50:text/x-rdx-audio/x-rdx:*.bad\n";
    const char* savedHome = std::getenv("XDG_DATA_HOME");
    const char* savedDirs = std::getenv("XDG_DATA_DIRS");
    const std::string keepHome = savedHome ? savedHome : "";
    const std::string keepDirs = savedDirs ? savedDirs : "";
    setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    // /nonexistent is listed first to show that a missing folder is passed over.
    setenv("XDG_DATA_DIRS", ("/nonexistent:" + system.path()).c_str(), 1);
    EXPECT_EQ(ph::globsOfMimeType("audio/x-rdx"), (std::vector<std::string>{"*.rdx", "*.RDX"}));
    EXPECT_EQ(ph::globsOfMimeType("audio/x-rdxs"), std::vector<std::string>{"*.rdxs"});
    EXPECT_TRUE(ph::globsOfMimeType("audio/x-none").empty());
    EXPECT_TRUE(ph::globsOfMimeType("").empty());
    // Restores each variable, or removes it if it was unset, so later tests see the environment
    // they started with. The EXPECTs above do not return early, so this always runs.
    savedHome ? setenv("XDG_DATA_HOME", keepHome.c_str(), 1) : unsetenv("XDG_DATA_HOME");
    savedDirs ? setenv("XDG_DATA_DIRS", keepDirs.c_str(), 1) : unsetenv("XDG_DATA_DIRS");
}
