#pragma once

#include "CFileSelector.h"

#include <memory>

namespace platform {
namespace headless {
class FilePanel;
}
namespace objc {
class RuntimeClass;
}
} // namespace platform

namespace GUI {

// The file selector on the native layer's panels (platform/headless FilePanel): an open panel
// for files (several with multiple selection) or folders, or a save panel. With a delegate and a
// frame shown in a window, the panel runs as a sheet on that window and ends at the next turn of
// the run loop in the delegate object's "openPanelDidEnd:returnCode:contextInfo:"; otherwise it
// runs modally and ends inside the run. On OK the chosen paths join the results; the delegate
// hears kSelectEndMessage on OK and on cancel.
//
// The file types become the panel's allowed patterns, in the types' order: a MIME type known to
// the system's MIME database gives its patterns; else a Mac type code would give one (nothing
// on this platform); else the extension gives "*.ext". GUI thread only.
class CocoaFileSelector : public CNewFileSelector {
public:
    CocoaFileSelector(CFrame* frame, Style style);
    ~CocoaFileSelector() override;   // releases the delegate

    Style getStyle() const { return style_; }
    // A run's end: on OK (returnCode 1) the panel's paths (one for a save panel) join the
    // results; then the delegate hears kSelectEndMessage.
    void openPanelDidEnd(platform::headless::FilePanel* panel, long returnCode);

protected:
    bool runInternal(CBaseObject* delegate) override;
    void cancelInternal() override;
    // True on OK.
    bool runModalInternal() override;

private:
    Style style_;
    CBaseObject* delegate_ = nullptr;                     // remembered
    std::shared_ptr<platform::headless::FilePanel> panel_;   // the current run's
    bool lastRunConfirmed_ = false;
};

// The delegate class's methods: "initWithFileSelector:" (Object*(CocoaFileSelector*)) remembers
// the selector in "_fileSelector"; "dealloc" forgets it; "openPanelDidEnd:returnCode:contextInfo:"
// (void(FilePanel*, long, void*)) hands the end to the selector and lets go of the delegate
// object.
void addFileSelectorDelegateMethods(platform::objc::RuntimeClass* delegateClass);

} // namespace GUI
