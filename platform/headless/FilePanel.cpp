/*
 * Runs open and save panels without a window system and records each run. An answer comes from an
 * installed dialog starter first, then a presenter, then a queue of canned answers, and is a
 * cancel when the queue is empty. All of these live in function-local statics shared by every
 * panel. A modal run asks and ends in one call. A sheet arms a run-loop timer and holds itself
 * through keepAlive_, then ends in sheetTimerFired or cancel; both record the answer through end
 * and then tear down through stopSheet.
 */
#include "FilePanel.h"

#include "Clock.h"
#include "RunLoop.h"

#include <deque>

namespace platform {
namespace headless {

namespace {

std::deque<FilePanelAnswer>& answers()
{
    static std::deque<FilePanelAnswer> queue;
    return queue;
}

std::vector<FilePanelRun>& runs()
{
    static std::vector<FilePanelRun> list;
    return list;
}

FilePanelPresenter& presenter()
{
    static FilePanelPresenter current;
    return current;
}

FilePanelDialogStarter& dialogStarter()
{
    static FilePanelDialogStarter current;
    return current;
}

// How often a sheet's dialog is asked whether it has ended.
constexpr double dialogPollSeconds = 0.05;

// A presenter, when set, answers every call and leaves the queue untouched.
FilePanelAnswer nextAnswer(const FilePanelSettings& settings, const HostWindow* parent)
{
    if (presenter())
        return presenter()(settings, parent);
    if (answers().empty())
        return FilePanelAnswer{};
    FilePanelAnswer answer = std::move(answers().front());
    answers().pop_front();
    return answer;
}

// The returned index is the run's place in runs(); end later uses it to mark the run ended.
std::size_t record(const FilePanelSettings& settings, bool sheet, const HostWindow* parent)
{
    runs().push_back(FilePanelRun{settings, sheet, parent, false, {}});
    return runs().size() - 1;
}

} // namespace

void queueFilePanelAnswer(std::vector<std::string> paths)
{
    answers().push_back(FilePanelAnswer{true, std::move(paths)});
}

void queueFilePanelCancel()
{
    answers().push_back(FilePanelAnswer{});
}

const std::vector<FilePanelRun>& filePanelRuns()
{
    return runs();
}

void clearFilePanelRuns()
{
    runs().clear();
    answers().clear();
}

void setFilePanelDialogStarter(FilePanelDialogStarter starter)
{
    dialogStarter() = std::move(starter);
}

void setFilePanelPresenter(FilePanelPresenter p)
{
    presenter() = std::move(p);
}

std::shared_ptr<FilePanel> FilePanel::create(FilePanelSettings settings)
{
    return std::shared_ptr<FilePanel>(new FilePanel(std::move(settings)));
}

FilePanel::~FilePanel()
{
    // Only reached with no sheet running: a running sheet keeps its panel.
    if (timer_)
        timer_->release();
}

void FilePanel::end(std::size_t runIndex, const FilePanelAnswer& answer)
{
    // A cancel clears paths_ even if the answer carried paths, so paths() is empty after any
    // cancelled run.
    paths_ = answer.ok ? answer.paths : std::vector<std::string>{};
    // The index can be past the end when clearFilePanelRuns ran while the sheet was shown; the
    // answer then survives only in paths_.
    if (runIndex < runs().size()) {
        runs()[runIndex].ended = true;
        runs()[runIndex].answer = FilePanelAnswer{answer.ok, paths_};
    }
}

bool FilePanel::runModal()
{
    if (isRunning())
        return false;
    // The run is recorded before the answer is fetched, so a presenter that reads filePanelRuns
    // sees it still unended.
    const std::size_t run = record(settings_, false, nullptr);
    failedToShow_ = false;
    FilePanelAnswer answer;
    if (dialogStarter()) {
        std::unique_ptr<FilePanelDialog> dialog = dialogStarter()(settings_, nullptr);
        // A starter that returns null ends the run as a cancel, with failedToShow_ set for the
        // caller.
        failedToShow_ = !dialog;
        if (dialog)
            answer = dialog->wait();
    } else {
        answer = nextAnswer(settings_, nullptr);
    }
    end(run, answer);
    return answer.ok;
}

bool FilePanel::beginSheet(const HostWindow& parent, EndHandler endHandler)
{
    if (isRunning())
        return false;
    failedToShow_ = false;
    std::unique_ptr<FilePanelDialog> dialog;
    if (dialogStarter()) {
        dialog = dialogStarter()(settings_, &parent);
        failedToShow_ = !dialog;
        if (!dialog)
            return false;
    }
    // A one-shot timer due now fires at the next pump; with a dialog it asks at each pump
    // whether the dialog has ended.
    runloop::Timer* timer = runloop::Timer::create(runloop::clock().now(), dialog ? dialogPollSeconds : 0.0,
                                                   &FilePanel::sheetTimerFired, this);
    // Nothing is stored on the panel until the run loop has taken the timer, so a refusal leaves
    // the panel not running and no run recorded.
    if (!runloop::RunLoop::current().addTimer(timer)) {
        timer->release();
        return false;
    }
    dialog_ = std::move(dialog);
    timer_ = timer;
    // This self-reference keeps the panel alive when its creator drops it while the sheet is
    // shown; stopSheet clears it.
    keepAlive_ = shared_from_this();
    endHandler_ = std::move(endHandler);
    sheetRun_ = record(settings_, true, &parent);
    return true;
}

void FilePanel::sheetTimerFired(runloop::Timer*, void* context)
{
    auto* panel = static_cast<FilePanel*>(context);
    const std::size_t run = panel->sheetRun_;
    const HostWindow* parent = run < runs().size() ? runs()[run].parent : nullptr;
    // The panel must outlive its end handler, which may drop the last other reference.
    std::shared_ptr<FilePanel> self = panel->keepAlive_;
    if (panel->dialog_) {
        const std::optional<FilePanelAnswer> ended = panel->dialog_->poll();
        // While the dialog is still shown, the repeating timer asks again at the next pump.
        if (!ended)
            return;
        panel->dialog_.reset();
        panel->end(run, *ended);
        panel->stopSheet(ended->ok);
        return;
    }
    const FilePanelAnswer answer = nextAnswer(panel->settings_, parent);
    if (!panel->isRunning())   // the presenter cancelled it meanwhile
        return;
    panel->end(run, answer);
    panel->stopSheet(answer.ok);
}

void FilePanel::cancel()
{
    if (!isRunning())
        return;
    std::shared_ptr<FilePanel> self = keepAlive_;
    dialog_.reset();   // ends the dialog still shown
    end(sheetRun_, FilePanelAnswer{});
    stopSheet(false);
}

void FilePanel::stopSheet(bool ok)
{
    // timer_ is cleared first, so isRunning is false by the time the handler runs. This lets the
    // handler begin another sheet on this panel, and the handler is moved out of endHandler_
    // before that for the same reason.
    runloop::Timer* timer = timer_;
    timer_ = nullptr;
    if (runloop::RunLoop* loop = timer->runLoop())
        loop->removeTimer(timer);
    timer->invalidate();
    timer->release();
    EndHandler handler = std::move(endHandler_);
    endHandler_ = nullptr;
    keepAlive_.reset();   // the caller holds the panel until it returns
    if (handler)
        handler(*this, ok);
}

} // namespace headless
} // namespace platform
