/*
 * Runs a file panel for the selector and gathers the chosen paths, either modally or as a sheet.
 * runInternal builds the panel settings. With a parent window, it starts a sheet whose end reaches
 * the selector through a generated delegate object holding a reference to it. Otherwise it runs
 * the panel modally and calls openPanelDidEnd itself. openPanelDidEnd adds results and notifies
 * the selector's delegate.
 */
#include "CocoaFileSelector.h"

#include "GenerateUniqueGUIClasses.h"

#include "CFrame.h"

#include "FilePanel.h"
#include "FileTypes.h"
#include "HeadlessView.h"
#include "Message.h"

namespace GUI {

namespace {

using platform::headless::FilePanel;
using platform::objc::Object;
using platform::objc::Selector;

const platform::objc::Ivar* selectorIvar(const Object* self)
{
    // The selector pointer is looked up by name on each access, so the generated delegate class
    // needs an ivar "_fileSelector".
    return self->getClass()->getInstanceVariable("_fileSelector");
}

Object* GUI_FileSelector_initWithFileSelector(Object* self, const Selector&, CocoaFileSelector* selector)
{
    self = platform::objc::sendSuper<Object*()>(platform::objc::Super{self, self->getClass()->superclass()}, "init");
    if (!self)
        return nullptr;
    // The delegate object holds a reference until its dealloc, so a sheet ending after runInternal
    // returns can still reach the selector.
    if (selector)
        selector->remember();
    self->setIvar(selectorIvar(self), selector);
    return self;
}

void GUI_FileSelector_dealloc(Object* self, const Selector&)
{
    if (auto* selector = static_cast<CocoaFileSelector*>(self->getIvar(selectorIvar(self)))) {
        self->setIvar(selectorIvar(self), nullptr);
        selector->forget();
    }
    platform::objc::sendSuper<void()>(platform::objc::Super{self, self->getClass()->superclass()}, "dealloc");
}

void GUI_FileSelector_openPanelDidEnd(Object* self, const Selector&, FilePanel* panel, long returnCode, void*)
{
    if (auto* selector = static_cast<CocoaFileSelector*>(self->getIvar(selectorIvar(self))))
        selector->openPanelDidEnd(panel, returnCode);
    // The delegate object was made for this one run: it goes now, and the selector's reference
    // with it.
    self->release();
}

// The panel patterns of the selector's types, in their order.
std::vector<std::string> allowedPatterns(const std::vector<CFileExtension*>& extensions)
{
    std::vector<std::string> patterns;
    for (const CFileExtension* extension : extensions) {
        if (const char* mime = extension->getMimeType()) {
            const std::vector<std::string> globs = platform::headless::globsOfMimeType(mime);
            if (!globs.empty()) {
                // A MIME type with known globs supplies all of them, and its extension is then
                // ignored. Otherwise an extension "wav" adds "*.wav", and an empty extension adds
                // nothing.
                patterns.insert(patterns.end(), globs.begin(), globs.end());
                continue;
            }
        }
        // A Mac type code names no file type here: the extension is the next to ask.
        if (const char* ext = extension->getExtension(); ext && *ext)
            patterns.push_back(std::string("*.") + ext);
    }
    return patterns;
}

} // namespace

void addFileSelectorDelegateMethods(platform::objc::RuntimeClass* delegateClass)
{
    delegateClass->addMethod("initWithFileSelector:", &GUI_FileSelector_initWithFileSelector);
    delegateClass->addMethod("dealloc", &GUI_FileSelector_dealloc);
    delegateClass->addMethod("openPanelDidEnd:returnCode:contextInfo:", &GUI_FileSelector_openPanelDidEnd);
}

CNewFileSelector* CNewFileSelector::create(CFrame* frame, Style style)
{
    return new CocoaFileSelector(frame, style);
}

CocoaFileSelector::CocoaFileSelector(CFrame* frame, Style style) : CNewFileSelector(frame), style_(style) {}

CocoaFileSelector::~CocoaFileSelector()
{
    if (delegate_)
        delegate_->forget();
}

bool CocoaFileSelector::runInternal(CBaseObject* delegate)
{
    // This reference, balanced by forget below, keeps the selector alive through a modal run's
    // synchronous openPanelDidEnd and the delegate's notification.
    remember();
    const platform::headless::HostWindow* parent = nullptr;
    if (delegate) {
        // The new delegate is remembered before the old one is forgotten, so passing the same
        // delegate again never drops its last reference in between.
        delegate->remember();
        if (delegate_)
            delegate_->forget();
        delegate_ = delegate;
        CFrame* frame = getFrame();
        // A parent is sought only with a delegate; without one no sheet is made and the panel runs
        // modally.
        if (frame && frame->getSystemWindow() && frame->getNativeView())
            parent = platform::headless::window(static_cast<Object*>(frame->getNativeView()));
    }

    platform::headless::FilePanelSettings settings;
    if (!getExtensions().empty())
        settings.allowedFileTypes = allowedPatterns(getExtensions());
    if (style_ == kSelectSaveFile) {
        settings.kind = platform::headless::FilePanelKind::save;
        if (const char* name = getDefaultSaveName())
            settings.fileName = name;
    } else {
        settings.canChooseDirectories = style_ == kSelectDirectory;
        settings.allowsMultipleSelection = style_ == kSelectFile && getAllowMultiFileSelection();
    }
    if (const char* title = getTitle())
        settings.title = title;
    if (const char* folder = getInitialDirectory())
        settings.directory = folder;
    panel_ = FilePanel::create(std::move(settings));

    Object* sheetDelegate = nullptr;
    platform::objc::RuntimeClass* delegateClass = gGenerateUniqueGUIClasses.fileSelectorDelegateClass();
    if (parent && delegateClass)
        sheetDelegate = platform::objc::send<Object*(CocoaFileSelector*)>(delegateClass->createInstance(),
                                                                         "initWithFileSelector:", this);
    if (sheetDelegate) {
        const bool started = panel_->beginSheet(*parent, [sheetDelegate](FilePanel& panel, bool ok) {
            platform::objc::send<void(FilePanel*, long, void*)>(sheetDelegate, "openPanelDidEnd:returnCode:contextInfo:",
                                                                &panel, ok ? 1L : 0L, nullptr);
        });
        // If the sheet does not start, its callback never comes, so the delegate object made for
        // it is released here instead.
        if (!started)
            sheetDelegate->release();
        // A sheet's outcome arrives later through the delegate object, so no confirmation is
        // recorded now.
        lastRunConfirmed_ = false;
    } else {
        lastRunConfirmed_ = panel_->runModal();
        // Results and notification follow only when the panel was actually shown.
        if (!panel_->failedToShow())
            openPanelDidEnd(panel_.get(), lastRunConfirmed_ ? 1 : 0);
    }
    // No dialog could be shown (the windowing layer has said why): the run did not happen.
    const bool shown = !panel_->failedToShow();
    forget();
    return shown;
}

void CocoaFileSelector::openPanelDidEnd(FilePanel* panel, long returnCode)
{
    // Only returnCode 1 adds results, and a save panel adds just its first path; the delegate is
    // notified either way.
    if (returnCode == 1 && panel) {
        const std::vector<std::string>& paths = panel->paths();
        if (style_ == kSelectSaveFile) {
            if (!paths.empty())
                addResult(paths.front().c_str());
        } else {
            for (const std::string& path : paths)
                addResult(path.c_str());
        }
    }
    if (delegate_)
        delegate_->notify(this, kSelectEndMessage);
}

void CocoaFileSelector::cancelInternal()
{
    if (panel_)
        panel_->cancel();
}

bool CocoaFileSelector::runModalInternal()
{
    // A modal run reports whether the user confirmed, not merely that the panel ran.
    runInternal(nullptr);
    // runInternal got no delegate, so the run was modal and lastRunConfirmed_ holds the panel's
    // answer.
    return lastRunConfirmed_;
}

} // namespace GUI
