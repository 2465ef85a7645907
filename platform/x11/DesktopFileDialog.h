#pragma once

#include "FilePanel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace x11 {

// The desktop's file dialog for the file panels of the headless back-end (FilePanel.h):
// `zenity --file-selection`, or `kdialog` on KDE desktops and where zenity is missing, in a
// process of its own started with posix_spawn (no shell), found on PATH. Exit 0 gives the paths
// it printed (one a line), 1 a cancel, anything else a message on standard error and a cancel.
enum class DialogProgram { zenity, kdialog };

// The program to use: on a KDE desktop (desktop names it) kdialog first, elsewhere zenity first;
// the other where the first is not on PATH (onPath answers); none when neither is.
std::optional<DialogProgram> chooseDialogProgram(const std::string& desktop,
                                                 const std::function<bool(const char* program)>& onPath);

// The program's arguments (its name first) for the settings: title; open, save (with the
// overwrite question) or folder; multiple selection, one path a line; the initial folder and
// name; the file-name patterns as a filter; the parent window when not 0.
std::vector<std::string> dialogArguments(DialogProgram program, const headless::FilePanelSettings& settings,
                                         std::uint32_t parentWindow);

// Starts the dialog; null, with the reason on standard error, when no program is found or it
// cannot be started. wait() of a modal run calls waiting between its looks at the child
// (the plug-in's windows repaint there).
std::unique_ptr<headless::FilePanelDialog> startDesktopFileDialog(const headless::FilePanelSettings& settings,
                                                                  std::uint32_t parentWindow,
                                                                  std::function<void()> waiting);

} // namespace x11
} // namespace platform
