#pragma once
// rtas_host's editor command: the bundle's editor in a host window of the stand-in's Carbon.

#include <string>

namespace rdx::rtashost {

struct EditorOptions {
    std::string bundle;
    std::string frameworks;
    std::string snapshot;       // a PNG of the window; empty for none
    double showSeconds = 0;     // on screen (X11) for this long; 0 for not shown
    int printControl = 0;       // the control whose value is printed at exit; 0 for none
};

// Makes an instance, pre-rolls it until its kit is in, asks the view's size (selector 4), gives
// the process a window of that size titled "rtas_host" (selector 47), turns idle (3) and update
// (0), then writes the snapshot and shows the window as asked. Answers the exit status; errors
// go to stderr.
int runEditorCommand(const EditorOptions& options);

} // namespace rdx::rtashost
