// The process's root view and the control views bound to its controls.
#include "Process.h"

#include "CControlView.h"
#include "CItemListView.h"
#include "CPlugInView.h"
#include "CPluginControl.h"
#include "FourCharCode.h"
#include "HostMessages.h"

CPlugInView* CProcess::CreateCustomView() { return rtas::viewsOff() ? nullptr : new CDialogView; }

int32_t CProcess::UpdateView(Rect* rect)
{
    if (rootView_ != nullptr)
        rootView_->Update(rect);
    return 0;
}

// Clicks and keys reach the root view only while it is on the host's port (SetView).
int32_t CProcess::MouseDown(EventRecord* event)
{
    if (rootView_ != nullptr && rootView_->GetPort() != nullptr && event != nullptr)
        rootView_->MouseDown(event);
    return 0;
}

// The handled flag is written even when no view is on a port or no event came: it is then 0.
int32_t CProcess::KeyDown(EventRecord* event, uint8_t* handled)
{
    bool done = false;
    if (rootView_ != nullptr && rootView_->GetPort() != nullptr && event != nullptr)
        rootView_->KeyDown(event, &done);
    if (handled != nullptr)
        *handled = done ? 1 : 0;
    return 0;
}

int32_t CProcess::GetViewRect(Rect* rect)
{
    // With no root view, the caller gets an all-zero rectangle rather than an untouched one.
    if (rect != nullptr)
        *rect = rootView_ != nullptr ? rootView_->GetRect() : Rect{0, 0, 0, 0};
    return 0;
}

int32_t CProcess::ActivateView()
{
    if (rootView_ != nullptr)
        rootView_->Activate();
    return 0;
}

int32_t CProcess::DeactivateView()
{
    if (rootView_ != nullptr)
        rootView_->Deactivate();
    return 0;
}

int32_t CProcess::SetView(OpaqueGrafPtr* port)
{
    if (rootView_ == nullptr)
        return 0;
    // The port is stored before the controls are rebound, so a null port first detaches the root
    // view and then unbinds every control view it finds.
    rootView_->SetPort(port);
    // Each control binds to the control view its view code names; a view going away unbinds.
    for (int32_t control = 1; control <= int32_t(controls_.size()); ++control) {
        uint32_t code = 0;
        if (GetControlViewCode(control, &code) != 0)
            continue;
        // The root's own ID is compared before its subviews are searched, so a control may be
        // bound to the root view itself.
        CPlugInView* found = rootView_->GetID() == code ? rootView_.get() : rootView_->FindSubViewByID(code);
        if (auto* view = dynamic_cast<CProcessControlView*>(found))
            view->SetProcessControl(port != nullptr ? this : nullptr, control, true);
    }
    return 0;
}

int32_t CProcess::MoveView(Point where)
{
    if (rootView_ != nullptr)
        rootView_->MoveTo(where.h, where.v);
    return 0;
}

int32_t CProcess::ChooseControl(Point where, int32_t* control)
{
    if (control == nullptr)
        return 0;
    *control = 0;
    if (rtas::viewsOff() || rootView_ == nullptr)
        return 0;
    // The walk starts at the view under the point and climbs through superviews. The first enabled
    // one supplies the control index, so a disabled button inside an enabled panel reports the
    // panel's control; with no enabled view, *control stays 0.
    for (CPlugInView* view = rootView_->FindSubViewAt(where); view != nullptr; view = view->GetSuperView())
        if (view->IsEnabled()) {
            view->GetControlIndex(control);
            break;
        }
    return 0;
}

int32_t CProcess::GetControlViewCode(int32_t control, uint32_t* code)
{
    uint32_t answer = FourCharCode("NONE");
    int32_t result = 0;
    // A valid control answers its own ID. Otherwise only the root's direct subviews are scanned
    // for one bound to the process with that control index; if none matches, the result is
    // BadControlIndex and the code is 'NONE'.
    if (IsValidControlIndex(control)) {
        answer = GetControl(control)->GetID();
    } else {
        result = DAEErr::BadControlIndex;
        if (!rtas::viewsOff() && rootView_ != nullptr)
            for (CPlugInView* view = rootView_->GetFirstSubView(); view != nullptr; view = view->GetNextSibling()) {
                int32_t index = 0;
                view->GetControlIndex(&index);
                if (view->IsBoundToProcess() && index == control) {
                    answer = view->GetID();
                    result = 0;
                    break;
                }
            }
    }
    // The code is written even when the lookup fails.
    if (code != nullptr)
        *code = answer;
    return result;
}

CPlugInView* CProcess::ControlView(int32_t control)
{
    uint32_t code = 0;
    if (rootView_ == nullptr || GetControlViewCode(control, &code) != 0)
        return nullptr;
    return rootView_->FindSubViewByID(code);
}

int32_t CProcess::GetControlViewState(int32_t control, int16_t* flag, int16_t* colour)
{
    // Both outputs are cleared first, so when no view is found the caller still reads cleared
    // values.
    RtasDefault::clear(flag);
    RtasDefault::clear(colour);
    if (CPlugInView* view = ControlView(control)) {
        int16_t viewColour = 0;
        int32_t value = 0;
        unsigned char text[256] = {};
        // The value and text are read only because GetHighlightInfo fills them; just the colour is
        // passed out.
        view->GetHighlightInfo(&viewColour, &value, text);
        if (flag != nullptr)
            *flag = int16_t(view->GetHighlight() ? 1 : 0);
        if (colour != nullptr)
            *colour = viewColour;
    }
    return 0;
}

CControlView* CProcess::ControlViewOf(int32_t control)
{
    return rtas::viewsOff() ? nullptr : dynamic_cast<CControlView*>(ControlView(control));
}

int32_t CProcess::SetControlViewState(int32_t control, int16_t flag, int16_t colour)
{
    if (CControlView* view = ControlViewOf(control)) {
        // Only the low byte of the flag counts, so 0x0100 turns the highlight off.
        view->SetHighlight((flag & 0xFF) != 0);
        int16_t oldColour = 0;
        int32_t value = 0;
        unsigned char text[256] = {};
        // The view's current value and text are read back and passed again, so only the colour
        // changes.
        view->GetHighlightInfo(&oldColour, &value, text);
        view->SetHighlightInfo(colour, value, reinterpret_cast<const char*>(text));
    }
    return 0;
}

int32_t CProcess::SetControlHighlight(int32_t control, int16_t flag, int16_t colour, int16_t value, const char* text)
{
    if (CControlView* view = ControlViewOf(control)) {
        view->SetHighlight((flag & 0xFF) != 0);
        // A null text is passed as an empty string.
        view->SetHighlightInfo(colour, value, text != nullptr ? text : "");
    }
    return 0;
}

void CProcess::UpdateCustomUIControl(int32_t control, int32_t)
{
    // The second argument is ignored. Only a CControlView found by the control's ID, including the
    // root view, refreshes its editors.
    if (rootView_ == nullptr || !IsValidControlIndex(control))
        return;
    const uint32_t id = GetControl(control)->GetID();
    CPlugInView* found = rootView_->GetID() == id ? rootView_.get() : rootView_->FindSubViewByID(id);
    if (auto* view = dynamic_cast<CControlView*>(found))
        view->UpdateEditors();
}
