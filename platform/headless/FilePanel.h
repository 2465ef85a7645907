#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace runloop {
class Timer;
}

namespace headless {

class HostWindow;

// Open and save panels on the headless back-end. A panel records the settings it was given and
// ends with an answer: OK with paths, or cancel. A modal run ends at once; a sheet on a window
// ends at the next pump of the thread's run loop (or at once through cancel). Where the answer
// comes from is the presenter's business: by default the next answer a test or tool queued
// (queueFilePanelAnswer / queueFilePanelCancel), and cancel when none is queued. A windowing
// layer that shows a dialog of its own installs a presenter (setFilePanelPresenter); it gets
// the settings and the parent window (null for a modal run) and answers when the user is done.
// Every run is recorded (filePanelRuns) with what it was asked and how it ended.
//
// Main thread only.

enum class FilePanelKind { open, save };

struct FilePanelSettings {
    FilePanelKind kind = FilePanelKind::open;
    std::string title;                      // empty: the panel's own
    std::string directory;                  // where it starts; empty: the presenter's choice
    std::string fileName;                   // save panels: the name proposed
    bool canChooseFiles = true;             // open panels
    bool canChooseDirectories = false;      // open panels
    bool allowsMultipleSelection = false;   // open panels
    std::vector<std::string> allowedFileTypes;   // file-name patterns ("*.mid"), in order; empty: any
};

struct FilePanelAnswer {
    bool ok = false;
    std::vector<std::string> paths;   // with ok: absolute paths, in the order chosen
};

// What one run was asked and how it ended.
struct FilePanelRun {
    FilePanelSettings settings;
    bool sheet = false;
    const HostWindow* parent = nullptr;   // the sheet's window
    bool ended = false;
    FilePanelAnswer answer;               // once ended
};

void queueFilePanelAnswer(std::vector<std::string> paths);
void queueFilePanelCancel();
const std::vector<FilePanelRun>& filePanelRuns();
// Forgets the recorded runs and the queued answers.
void clearFilePanelRuns();

using FilePanelPresenter = std::function<FilePanelAnswer(const FilePanelSettings&, const HostWindow* parent)>;
// An empty presenter goes back to the queue.
void setFilePanelPresenter(FilePanelPresenter presenter);

// A dialog shown beside the run loop by a windowing layer (a desktop's file dialog in a process of
// its own). Destroying it ends a dialog still shown and tells no one.
class FilePanelDialog {
public:
    virtual ~FilePanelDialog() = default;
    // The answer once the user is done; none while the dialog is still shown. Never waits.
    virtual std::optional<FilePanelAnswer> poll() = 0;
    // Waits for the answer (a modal run).
    virtual FilePanelAnswer wait() = 0;
};
// Starts a dialog for the settings over parent (null for a modal run); null when none can be
// shown. Installed, it takes the place of the presenter and the queue: a sheet then runs until
// the run loop's pumps see its dialog end.
using FilePanelDialogStarter =
    std::function<std::unique_ptr<FilePanelDialog>(const FilePanelSettings&, const HostWindow* parent)>;
// An empty starter goes back to the presenter or the queue.
void setFilePanelDialogStarter(FilePanelDialogStarter starter);

class FilePanel : public std::enable_shared_from_this<FilePanel> {
public:
    // ok is the answer's: true for OK.
    using EndHandler = std::function<void(FilePanel& panel, bool ok)>;

    static std::shared_ptr<FilePanel> create(FilePanelSettings settings);
    ~FilePanel();
    FilePanel(const FilePanel&) = delete;
    FilePanel& operator=(const FilePanel&) = delete;

    const FilePanelSettings& settings() const { return settings_; }
    // True on OK. Refused (false) while a sheet of this panel runs.
    bool runModal();
    // Whether the last run could not be shown at all (no dialog could be started).
    bool failedToShow() const { return failedToShow_; }
    // The sheet keeps the panel alive until it ends; end runs then (at the next pump, or inside
    // cancel; with a dialog, at the pump that sees it end). False when the panel runs already,
    // the run loop takes no timer or no dialog could be started.
    bool beginSheet(const HostWindow& parent, EndHandler end);
    // Ends a running sheet now as cancelled; nothing for a panel not running.
    void cancel();
    bool isRunning() const { return timer_ != nullptr; }
    // The paths of the last run when it ended with OK; empty otherwise.
    const std::vector<std::string>& paths() const { return paths_; }

private:
    explicit FilePanel(FilePanelSettings settings) : settings_(std::move(settings)) {}
    static void sheetTimerFired(runloop::Timer* timer, void* context);
    // Records the answer of the run.
    void end(std::size_t runIndex, const FilePanelAnswer& answer);
    // A sheet has ended: its timer goes, then its end handler runs.
    void stopSheet(bool ok);

    FilePanelSettings settings_;
    std::vector<std::string> paths_;
    runloop::Timer* timer_ = nullptr;        // while a sheet runs (one reference)
    std::shared_ptr<FilePanel> keepAlive_;   // while a sheet runs
    EndHandler endHandler_;
    std::size_t sheetRun_ = 0;               // its record in filePanelRuns
    std::unique_ptr<FilePanelDialog> dialog_;   // a sheet's, while it is shown
    bool failedToShow_ = false;
};

} // namespace headless
} // namespace platform
