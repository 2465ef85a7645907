/*
 * Implements the custom UI by forwarding each call of the library to its CommonEditor: host
 * rectangles arrive as left, top, right, bottom and are reordered into the editor's top, left,
 * bottom, right. Close acts on the editor only after Open has kept a window.
 */
#include "TemplateCustomUI.h"

#include "CommonEditor.h"
#include "ControlValues.h"

#include "CDrawContext.h"
#include "CFrame.h"

namespace {

// Only indices in this range reach the editor; index 1, the process's bypass control, and lower
// never do.
constexpr int32_t firstEditorControl = 2;
constexpr int32_t lastEditorControl = 78;
// Index names for rect_ and the four-value arrays, in their top, left, bottom, right order.
enum { top, left, bottom, right };

} // namespace

CTemplateCustomUI::CTemplateCustomUI(ITemplateProcess* process)
    : ITemplateCustomUI(process), editor_(std::make_unique<CommonEditor>(process, nullptr))
{
}

CTemplateCustomUI::~CTemplateCustomUI() = default;

int32_t CTemplateCustomUI::Open(void* window, int16_t, int16_t)
{
    window_ = window;
    editor_->open(window);
    return 1;
}

int32_t CTemplateCustomUI::Close()
{
    if (window_ && editor_)
        editor_->close();
    window_ = nullptr;
    return 0;
}

int32_t CTemplateCustomUI::SetControlValue(int32_t index, int32_t value)
{
    if (index >= firstEditorControl && index <= lastEditorControl && editor_)
        editor_->setParameter(index, controlLongToFloat(value));
    return 0;
}

void CTemplateCustomUI::Idle()
{
    if (editor_)
        editor_->idle();
}

void CTemplateCustomUI::Draw(int16_t l, int16_t t, int16_t r, int16_t b)
{
    if (!editor_)
        return;
    // The host's (l, t, r, b) is reordered here into ERect's top, left, bottom, right, as in
    // SetRect.
    ERect area{t, l, b, r};
    editor_->draw(&area);
}

void CTemplateCustomUI::GetRect(int16_t* l, int16_t* t, int16_t* r, int16_t* b)
{
    // Without an editor rect_ keeps the values last copied, zeros before the first.
    if (editor_)
        editor_->getEditorRect(rect_);
    if (l)
        *l = rect_[left];
    if (t)
        *t = rect_[top];
    if (r)
        *r = rect_[right];
    if (b)
        *b = rect_[bottom];
}

void CTemplateCustomUI::SetRect(int16_t l, int16_t t, int16_t r, int16_t b)
{
    const int16_t area[4] = {t, l, b, r};
    if (editor_)
        editor_->setEditorRect(area);
}

void CTemplateCustomUI::ChooseControl(int16_t, int16_t, int32_t* index)
{
    if (index)
        *index = 0;
}

int32_t CTemplateCustomUI::Redraw(int16_t, int16_t)
{
    GUI::CFrame* frame = editor_ ? editor_->getFrame() : nullptr;
    // The context is created and released at once; nothing is drawn through it.
    auto* context = new GUI::CDrawContext(frame, nullptr, editor_ ? editor_->getSystemWindow() : nullptr);
    context->forget();
    return 0;
}

ITemplateCustomUI* createCustomUI(ITemplateProcess* process)
{
    return new CTemplateCustomUI(process);
}
