#include "CStaticTextView.h"

#include "CDescriptionParser.h"
#include "DAEError.h"
#include "DialogItem.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t leftWord = 0, rightWord = 1, centerWord = 4, defaultWord = 5;

} // namespace

void CStaticTextView::InitFromItem(const SDialogItem* item)
{
    if (!item)
        return;
    text_.assign(reinterpret_cast<const char*>(item->data), item->dataLength);
    SetRect(GetDialogItemRect(*item));
    SetEnabled((item->type & kDisabledDialogItem) == 0);
}

void CStaticTextView::InitFromDescription(CDescriptionParser& parser)
{
    CCustomView::InitFromDescription(parser);
    const SDescriptionNode* group = parser.NextGroup();
    if (!group)
        throw CDAEError(DAEErr::NullOrZero);
    for (const SDescriptionNode* node = group->group; node; node = node->next) {
        if (node->kind == SDescriptionNode::kString) {
            text_.assign(reinterpret_cast<const char*>(node->string + 1), node->string[0]);
            continue;
        }
        if (node->kind != SDescriptionNode::kWord)
            throw CDAEError(DAEErr::CheckFailed);
        switch (node->value) {
        case leftWord: justification_ = -2; break;
        case rightWord: justification_ = -1; break;
        case centerWord: justification_ = 1; break;
        case defaultWord: justification_ = 0; break;
        default: throw CDAEError(DAEErr::CheckFailed);
        }
    }
}

void CStaticTextView::SetText(const std::string& text)
{
    const std::string cut = text.substr(0, 255);
    if (cut == text_)
        return;
    text_ = cut;
    if (port_) {
        if (parent_)
            parent_->Update(&rect_);
        else
            Update(nullptr);
    }
}

void CStaticTextView::GetTextBox(Rect* box)
{
    *box = rect_;
    InsetRect(box, 2, 1);
}

void CStaticTextView::GetForeColor(RGBColor* color)
{
    if (IsHilited() && GetHighlight()) {
        int16_t hostColor = 0;
        int32_t value = 0;
        unsigned char text[256] = {};
        GetHighlightInfo(&hostColor, &value, text);
        static const int16_t styles[4] = {2, 5, 3, 6};
        *color = PlateColor(hostColor >= 0 && hostColor < 4 ? styles[hostColor] : 0, 4);
        return;
    }
    if (style_ == 4) {
        *color = {0x0000, 0x0000, 0xAAAA};
        return;
    }
    if (style_ == 1) {
        *color = {0x0000, 0x6666, 0xFFFF};
        return;
    }
    CCustomView::GetForeColor(color);
}

void CStaticTextView::DrawStaticText(const Rect* rect)
{
    if (text_.empty() || !rect)
        return;
    TextFont(GetFont());
    TextSize(GetSize());
    TextFace(GetFace());
    TextMode(srcOr);
    RGBColor fore;
    GetForeColor(&fore);
    RGBForeColor(&fore);
    FontInfo info;
    GetFontInfo(&info);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at = 0; at <= text_.size(); ++at)
        if (at == text_.size() || text_[at] == '\r' || text_[at] == '\n') {
            lines.push_back(text_.substr(start, at - start));
            start = at + 1;
        }
    const int16_t lineHeight = int16_t(info.ascent + info.descent + info.leading);
    int16_t baseline = int16_t(rect->top + info.ascent);
    if (lines.size() == 1)
        baseline = int16_t(rect->top + (rect->bottom - rect->top + info.ascent - info.descent) / 2);
    for (const std::string& line : lines) {
        const int16_t width = TextWidth(line.data(), 0, int16_t(line.size()));
        int16_t h = rect->left;
        if (justification_ == -1)
            h = int16_t(rect->right - width);
        else if (justification_ == 1)
            h = int16_t(rect->left + (rect->right - rect->left - width) / 2);
        MoveTo(h, baseline);
        DrawText(line.data(), 0, int16_t(line.size()));
        baseline = int16_t(baseline + lineHeight);
    }
}

void CStaticTextView::DrawContent(const Rect* rect)
{
    CCustomView::DrawContent(rect);
    Rect box;
    GetTextBox(&box);
    DrawStaticText(&box);
}
