/*
 * Opens the desktop's file dialog as a child process and turns its output into a file-panel
 * answer. startDesktopFileDialog picks zenity or kdialog from XDG_CURRENT_DESKTOP and PATH, builds
 * the arguments from the settings, and spawns the program with its standard output on a pipe and
 * its standard input on /dev/null. The returned ChildDialog reads the pipe without blocking,
 * watches the child with waitpid and maps its exit status to paths or a cancel; destroying it ends
 * a dialog still open.
 */
#include "DesktopFileDialog.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

extern char** environ;

namespace platform {
namespace x11 {

namespace {

using headless::FilePanelAnswer;
using headless::FilePanelKind;
using headless::FilePanelSettings;

bool isOnPath(const char* program)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty PATH entry stands for the current folder, so "/usr/bin::/bin" tries "./"
        // second; an unset or empty PATH finds nothing.
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

const char* nameOf(DialogProgram program)
{
    return program == DialogProgram::zenity ? "zenity" : "kdialog";
}

std::string joined(const std::vector<std::string>& parts, const char* separator)
{
    std::string out;
    for (const std::string& part : parts)
        out += (out.empty() ? "" : separator) + part;
    return out;
}

// The folder and name the dialog starts with, as one path: "folder/name", "folder/" or "name".
std::string startPath(const FilePanelSettings& settings)
{
    std::string folder = settings.directory;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    // E.g. directory "/tmp/a" with a save of "x.wav" gives "/tmp/a/x.wav", an open gives
    // "/tmp/a/", and no directory gives just the name or "".
    return folder + (settings.kind == FilePanelKind::save ? settings.fileName : std::string());
}

// A dialog process: its output gathered as it comes, its end seen by waitpid.
class ChildDialog : public headless::FilePanelDialog {
public:
    ChildDialog(pid_t pid, int output, std::string program, std::function<void()> waiting)
        : pid_(pid), output_(output), program_(std::move(program)), waiting_(std::move(waiting))
    {
    }
    ~ChildDialog() override
    {
        if (pid_ > 0) {
            // Asked to end, then made to after a second.
            kill(pid_, SIGTERM);
            // Up to 50 looks 20 ms apart, a second in all, before SIGKILL and a blocking reap; a
            // child the system already reaped makes waitpid fail rather than answer 0, which ends
            // the loop at once.
            for (int i = 0; i < 50 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (waitpid(pid_, nullptr, WNOHANG) == 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
            }
        }
        if (output_ >= 0)
            close(output_);
    }

    std::optional<FilePanelAnswer> poll() override
    {
        // Draining the pipe before asking for the end lets a child whose output fills the pipe
        // write on and finish.
        read();
        if (pid_ <= 0)
            return std::nullopt;
        int status = 0;
        const pid_t ended = waitpid(pid_, &status, WNOHANG);
        // A host that ignores SIGCHLD has the system reap its children: waitpid knows none (ECHILD)
        // once the dialog has ended, and the answer is what the pipe delivered.
        const bool reaped = ended < 0 && errno == ECHILD;
        if (ended != pid_ && !reaped)
            return std::nullopt;
        // pid_ 0 marks the child as reaped: the destructor then sends no signal, and later polls
        // answer nothing.
        pid_ = 0;
        // This read takes what the child wrote just before it ended.
        read();
        return reaped ? answerOfOutput() : answerOf(status);
    }

    FilePanelAnswer wait() override
    {
        for (;;) {
            if (std::optional<FilePanelAnswer> answer = poll())
                return *answer;
            if (waiting_)
                waiting_();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

private:
    void read()
    {
        char buffer[4096];
        for (;;) {
            // The descriptor is non-blocking, so an empty pipe (-1) ends the loop as well as the
            // end of output (0).
            const ssize_t got = ::read(output_, buffer, sizeof buffer);
            if (got <= 0)
                break;
            text_.append(buffer, std::size_t(got));
        }
    }

    FilePanelAnswer answerOf(int status) const
    {
        FilePanelAnswer answer;
        // Exit 1 is a quiet cancel, 0 reads the printed paths, and any other status or a signal is
        // logged and counted as a cancel.
        if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 1)) {
            std::fprintf(stderr, "File selector: %s ended with %s %d; nothing was chosen.\n", program_.c_str(),
                         WIFEXITED(status) ? "status" : "signal",
                         WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
            return answer;
        }
        if (WEXITSTATUS(status) == 1)
            return answer;
        return answerOfOutput();
    }

    // The lines the dialog printed, one path each; none is a cancel.
    FilePanelAnswer answerOfOutput() const
    {
        FilePanelAnswer answer;
        std::istringstream lines(text_);
        std::string line;
        // Empty lines are skipped, so output of only newlines is a cancel too.
        while (std::getline(lines, line))
            if (!line.empty())
                answer.paths.push_back(line);
        answer.ok = !answer.paths.empty();
        return answer;
    }

    pid_t pid_;
    int output_;
    std::string program_;
    std::function<void()> waiting_;
    std::string text_;
};

} // namespace

std::optional<DialogProgram> chooseDialogProgram(const std::string& desktop,
                                                 const std::function<bool(const char*)>& onPath)
{
    // Any desktop value containing "KDE" counts, e.g. "KDE" puts kdialog first and "GNOME" zenity.
    const bool kde = desktop.find("KDE") != std::string::npos;
    const DialogProgram first = kde ? DialogProgram::kdialog : DialogProgram::zenity;
    const DialogProgram second = kde ? DialogProgram::zenity : DialogProgram::kdialog;
    if (onPath(nameOf(first)))
        return first;
    if (onPath(nameOf(second)))
        return second;
    return std::nullopt;
}

std::vector<std::string> dialogArguments(DialogProgram program, const FilePanelSettings& settings,
                                         std::uint32_t parentWindow)
{
    const bool save = settings.kind == FilePanelKind::save;
    // A save never chooses folders or several files; folder is the case where only folders may be
    // picked.
    const bool folder = !save && settings.canChooseDirectories && !settings.canChooseFiles;
    const bool folders = !save && settings.canChooseDirectories;
    const bool multiple = !save && settings.allowsMultipleSelection;
    const std::string filter = joined(settings.allowedFileTypes, " ");
    std::vector<std::string> a{nameOf(program)};
    if (program == DialogProgram::zenity) {
        a.push_back("--file-selection");
        if (!settings.title.empty())
            a.push_back("--title=" + settings.title);
        if (save) {
            a.push_back("--save");
            a.push_back("--confirm-overwrite");
        }
        if (folder || folders)
            a.push_back("--directory");
        if (multiple) {
            a.push_back("--multiple");
            // The newline separator gives one path a line, which answerOfOutput splits on.
            a.push_back("--separator=\n");
        }
        if (!startPath(settings).empty())
            a.push_back("--filename=" + startPath(settings));
        // Filters apply to files only, so a panel that may choose folders gets none.
        if (!filter.empty() && !folders)
            a.push_back("--file-filter=" + filter);
        if (parentWindow)
            a.push_back("--attach=" + std::to_string(parentWindow));
        return a;
    }
    a.push_back(save ? "--getsavefilename" : folders ? "--getexistingdirectory" : "--getopenfilename");
    // kdialog takes the start path and the filter as positional arguments, in that order, so an
    // empty start path becomes ".".
    a.push_back(startPath(settings).empty() ? std::string(".") : startPath(settings));
    if (!folders && !filter.empty())
        a.push_back(filter);
    if (multiple) {
        a.push_back("--multiple");
        a.push_back("--separate-output");
    }
    if (!settings.title.empty()) {
        a.push_back("--title");
        a.push_back(settings.title);
    }
    if (parentWindow) {
        a.push_back("--attach");
        a.push_back(std::to_string(parentWindow));
    }
    return a;
}

std::unique_ptr<headless::FilePanelDialog> startDesktopFileDialog(const FilePanelSettings& settings,
                                                                  std::uint32_t parentWindow,
                                                                  std::function<void()> waiting)
{
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    const std::optional<DialogProgram> program = chooseDialogProgram(desktop ? desktop : "", &isOnPath);
    if (!program) {
        std::fprintf(stderr, "File selector: neither zenity nor kdialog is installed; no file dialog can open.\n");
        return nullptr;
    }
    const std::vector<std::string> arguments = dialogArguments(*program, settings, parentWindow);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int pipeEnds[2];
    // O_CLOEXEC keeps both ends out of the child; dup2 onto standard output gives it the write end
    // without that flag.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return nullptr;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    // posix_spawnp searches PATH for argv[0] and returns an error number instead of setting errno,
    // which strerror(failed) reports.
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end is closed so the pipe reaches end of file once the child exits.
    close(pipeEnds[1]);
    if (failed) {
        close(pipeEnds[0]);
        std::fprintf(stderr, "File selector: %s could not be started (%s).\n", argv[0], std::strerror(failed));
        return nullptr;
    }
    // Non-blocking reads let poll() gather output without stalling the caller while the child has
    // printed nothing.
    fcntl(pipeEnds[0], F_SETFL, fcntl(pipeEnds[0], F_GETFL) | O_NONBLOCK);
    // program_ gets argv[0], the program's name, for the exit messages.
    return std::make_unique<ChildDialog>(pid, pipeEnds[0], argv[0], std::move(waiting));
}

} // namespace x11
} // namespace platform
