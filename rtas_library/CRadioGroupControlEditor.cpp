/*
 * Treats each child view of the radio group, in sibling order, as the choice for the index at the
 * same position. A click or drag selects the child under the mouse, and UpdateFromControl hilites
 * the child that matches the control's index. The selected child also gives the hot spot. An
 * optional frame, enabled by the description, is drawn around the group while the host asks for a
 * highlight.
 */
#include "CControlEditors.h"

#include "CDescriptionParser.h"
#include "CStaticTextView.h"
#include "ControlEditorSupport.h"
#include "DAEError.h"
#include "FourCharCode.h"
#include "LibHelpers.h"
#include "MacCore.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using controleditor::RequiredGroup;

void CRadioGroupControlEditor::Track(const EventRecord* event, bool synthetic)
{
    (void)synthetic;
    Point mouse = event->where;
    // The first pass uses the event's point, so a click released at once still selects. Later
    // passes follow the mouse until it is released or leaves the group.
    do {
        int32_t index = 0;
        for (CPlugInView* child = firstChild_; child; child = child->GetNextSibling(), ++index) {
            Rect r;
            child->GetRectCopy(&r);
            if (PtInRect(mouse, &r)) {
                // Children past the last step are ignored, and clicking the current child changes
                // nothing.
                if (index < GetNumSteps() && child != selected_) {
                    SetIndex(index);
                    RunIdlePump();
                }
                break;
            }
        }
        if (!StillDown() || !PtInRect(mouse, &rect_))
            break;
        GetMouse(&mouse);
    } while (true);
}

void CRadioGroupControlEditor::UpdateFromControl()
{
    const int32_t wanted = GetIndex();
    CPlugInView* chosen = firstChild_;
    // With fewer children than the index, chosen ends up null, so the old selection is only
    // unhilited.
    for (int32_t index = 0; chosen && index < wanted; ++index)
        chosen = chosen->GetNextSibling();
    if (chosen == selected_)
        return;
    if (selected_)
        selected_->SetHilite(false);
    selected_ = chosen;
    if (selected_)
        selected_->SetHilite(true);
}

void CRadioGroupControlEditor::DrawContent(const Rect* rect)
{
    CControlEditor::DrawContent(rect);
    if (!highlight_ || !GetHighlight())
        return;
    int16_t hostColor = 0;
    int32_t value = 0;
    unsigned char text[256] = {};
    GetHighlightInfo(&hostColor, &value, text);
    RGBColor frame{0, 0xDDDD, 0};
    // Host colours 0, 1 and 3 each pick their own frame colour; any other value keeps the first
    // one.
    if (hostColor == 0)
        frame = {0xFFFF, 0, 0};
    else if (hostColor == 1)
        frame = {0, 0, 0xAAAA};
    else if (hostColor == 3)
        frame = {0xFFFF, 0xCCCC, 0};
    RGBForeColor(&frame);
    PenNormal();
    FrameRect(&rect_);
}

void CRadioGroupControlEditor::InitFromDescription(CDescriptionParser& parser)
{
    CControlEditor::InitFromDescription(parser);
    for (const SDescriptionNode* node = RequiredGroup(parser); node; node = node->next) {
        if (node->kind != SDescriptionNode::kString)
            throw CDAEError(DAEErr::CheckFailed);
        // The string is length-prefixed: its first byte, here 15, is the length of the name that
        // follows.
        if (node->string[0] == 15 && std::memcmp(node->string + 1, "EnableHighlight", 15) == 0)
            highlight_ = true;
    }
}

Point CRadioGroupControlEditor::GetHotSpot()
{
    if (!selected_)
        return CControlEditor::GetHotSpot();
    Rect r;
    selected_->GetRectCopy(&r);
    // Point takes the vertical coordinate first, then the horizontal one.
    return {int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)};
}
