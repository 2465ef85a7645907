// TextEdit records and the scrap, over the port's text calls.

#include "PortState.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// For a wrapped line, end equals the next line's start; after a line break, the next line starts
// one byte past end.
struct TextLine {
    int start;
    int end;   // past the last byte shown; a line break ends a line and is not shown
};

bool isBreak(char c)
{
    return c == '\r' || c == '\n';
}

// Lines of text wrapped at width in the current port's font: at line breaks, and after the last
// space that fits (a word wider than the line is cut where it no longer fits).
std::vector<TextLine> layOut(const char* text, int length, int width)
{
    std::vector<TextLine> lines;
    int start = 0;
    while (true) {
        int end = start;
        int lastSpace = -1;
        while (end < length && !isBreak(text[end])) {
            // Each byte is measured as the width of the whole prefix from start. The end > start
            // test keeps at least one byte on every line, so the loop always advances; a width of
            // 0 or less turns wrapping off.
            if (width > 0 && end > start && TextWidth(text, int16_t(start), int16_t(end + 1 - start)) > width) {
                if (text[end] == ' ')   // trailing spaces hang past the edge
                    lastSpace = end;
                break;
            }
            if (text[end] == ' ')
                lastSpace = end;
            ++end;
        }
        // The loop was stopped by wrapping, not by a break or the end. The line is cut after its
        // last space, or else mid-word, and the next line starts right there. Example: with "ab
        // cd", where "ab " fits but "ab c" does not, the lines are 0 .. 3 and 3 .. 5.
        if (end < length && !isBreak(text[end])) {
            if (lastSpace >= start) {
                end = lastSpace + 1;
            }
            lines.push_back({start, end});
            start = end;
            continue;
        }
        // Empty text still gives one empty line, and text that ends in a break gives a final empty
        // line, so there is always at least one line.
        lines.push_back({start, end});
        if (end >= length)
            break;
        // Exactly one break byte is skipped, so "\r\n" counts as two breaks with an empty line
        // between them.
        start = end + 1;   // past the break
    }
    return lines;
}

// Centring divides the spare width by two, so a 40-pixel line in a box from 10 to 110 starts at
// 40. teFlushLeft, teFlushDefault and any other value start at box.left.
int16_t lineLeft(const char* text, const TextLine& line, const Rect& box, int16_t just)
{
    const int16_t width = TextWidth(text, int16_t(line.start), int16_t(line.end - line.start));
    if (just == teFlushRight)
        return int16_t(box.right - width);
    if (just == teCenter)
        return int16_t(box.left + (box.right - box.left - width) / 2);
    return box.left;
}

// Sets the current port to the record's and its text style; restores the previous port.
class RecordPort {
public:
    // When the record has no port, the style is applied to whichever port is current.
    explicit RecordPort(TERec& te)
    {
        GetPort(&saved_);
        if (te.inPort)
            SetPort(te.inPort);
        if (CGrafPtr port = quickdraw::currentPort()) {
            savedFont_ = port->textFont;
            savedSize_ = port->textSize;
            savedFace_ = port->textFace;
        }
        TextFont(te.txFont);
        TextSize(te.txSize);
        TextFace(te.txFace);
    }
    // The style is restored while the record's port is still current, because TextFont and its kin
    // act on the current port; only then does the previous port come back.
    ~RecordPort()
    {
        TextFont(savedFont_);
        TextSize(savedSize_);
        TextFace(savedFace_);
        SetPort(saved_);
    }
    RecordPort(const RecordPort&) = delete;
    RecordPort& operator=(const RecordPort&) = delete;

private:
    GrafPtr saved_ = nullptr;
    int16_t savedFont_ = 0, savedSize_ = 12, savedFace_ = 0;
};

const char* textOf(const TERec& te)
{
    return te.hText ? *te.hText : "";
}

std::vector<TextLine> linesOf(const TERec& te)
{
    return layOut(textOf(te), te.teLength, te.destRect.right - te.destRect.left);
}

int lineOfOffset(const std::vector<TextLine>& lines, int offset)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (offset <= lines[i].end && (i + 1 == lines.size() || offset < lines[i + 1].start))
            return int(i);
    return int(lines.size()) - 1;
}

// Lines are stacked lineHeight apart from destRect.top. h is the justified left edge plus the
// width of the bytes from the line's start to the offset.
Point pointOf(const TERec& te, const std::vector<TextLine>& lines, int offset)
{
    const int index = lineOfOffset(lines, offset);
    const TextLine& line = lines[size_t(index)];
    const char* text = textOf(te);
    const int16_t left = lineLeft(text, line, te.destRect, te.just);
    const int inLine = std::clamp(offset, line.start, line.end) - line.start;
    return {int16_t(te.destRect.top + index * te.lineHeight),
            int16_t(left + TextWidth(text, int16_t(line.start), int16_t(inLine)))};
}

int offsetOf(const TERec& te, const std::vector<TextLine>& lines, Point where)
{
    // The row comes from integer division of the distance below destRect.top, clamped so that
    // points above the text land on the first line and points below it on the last.
    const int index = std::clamp((where.v - te.destRect.top) / std::max<int>(1, te.lineHeight), 0,
                                 int(lines.size()) - 1);
    const TextLine& line = lines[size_t(index)];
    const char* text = textOf(te);
    const int16_t left = lineLeft(text, line, te.destRect, te.just);
    int best = line.start;
    int bestDistance = std::abs(where.h - left);
    // Every boundary of the line is tried; the strict comparison keeps the earlier boundary on a
    // tie.
    for (int at = line.start + 1; at <= line.end; ++at) {
        const int x = left + TextWidth(text, int16_t(line.start), int16_t(at - line.start));
        if (std::abs(where.h - x) < bestDistance) {
            best = at;
            bestDistance = std::abs(where.h - x);
        }
    }
    return best;
}

void drawCaret(const TERec& te, const std::vector<TextLine>& lines)
{
    // The caret is one pixel wide and one line tall, placed at selEnd. When hidden it is painted
    // in the back colour rather than erased, and the fore colour is put back afterwards.
    const Point at = pointOf(te, lines, te.selEnd);
    const Rect caret{at.v, at.h, int16_t(at.v + te.lineHeight), int16_t(at.h + 1)};
    RGBColor fore;
    GetForeColor(&fore);
    const RGBColor back = [] {
        RGBColor c;
        GetBackColor(&c);
        return c;
    }();
    RGBForeColor(te.caretState ? &fore : &back);
    PaintRect(&caret);
    RGBForeColor(&fore);
}

void update(TERec& r, const Rect* rect);

void redraw(TERec& te)
{
    update(te, &te.viewRect);
}

// Expects 0 <= selStart <= selEnd <= teLength. Inserted bytes are cut so the text stays within
// kTEMaxLength: with 32760 bytes and 5 of them selected, at most 12 of 20 go in. If the resize
// fails, the text, teLength and the selection stay as they were. Otherwise the caret and anchor
// collapse just after the inserted bytes.
void replaceSelection(TERec& te, const char* text, int length)
{
    const int start = te.selStart, end = te.selEnd;
    std::string all(textOf(te), size_t(te.teLength));
    length = std::min(length, int(kTEMaxLength) - (int(all.size()) - (end - start)));
    if (length < 0)
        length = 0;
    all.replace(size_t(start), size_t(end - start), text, size_t(length));
    SetHandleSize(te.hText, Size(all.size()));
    if (MemError() != noErr)
        return;
    std::memcpy(*te.hText, all.data(), all.size());
    te.teLength = int16_t(all.size());
    te.selStart = te.selEnd = te.anchor = int16_t(start + length);
}

// One item per type is kept for the life of the process, and PutScrap replaces an existing item of
// the same type.
std::map<uint32_t, std::vector<uint8_t>>& scrap()
{
    static std::map<uint32_t, std::vector<uint8_t>> items;
    return items;
}

} // namespace

TEHandle TENew(const Rect* destRect, const Rect* viewRect)
{
    if (!destRect || !viewRect)
        return nullptr;
    // The record lives inside this handle block. It is then zeroed, so active starts at 0 and no
    // caret shows until TEActivate.
    Handle block = NewHandle(Size(sizeof(TERec)));
    if (!block)
        return nullptr;
    auto handle = reinterpret_cast<TEHandle>(block);
    TERec& te = **handle;
    te = TERec{};
    te.destRect = *destRect;
    te.viewRect = *viewRect;
    te.hText = NewHandle(0);
    // The port that is current now is the one the record always draws in, and its text style
    // becomes the record's. With no current port, the style stays zero.
    GetPort(&te.inPort);
    if (CGrafPtr port = quickdraw::currentPort()) {
        te.txFont = port->textFont;
        te.txSize = port->textSize;
        te.txFace = port->textFace;
    }
    TESetAlignment(teFlushDefault, handle);
    return handle;
}

void TEDispose(TEHandle te)
{
    if (!te)
        return;
    DisposeHandle((*te)->hText);
    DisposeHandle(reinterpret_cast<Handle>(te));
}

void TESetAlignment(int16_t just, TEHandle te)
{
    if (!te)
        return;
    TERec& r = **te;
    r.just = just;
    // Metrics are measured with the record's style in its own port. Line height is ascent +
    // descent + leading, and at least 1. Nothing is redrawn.
    RecordPort port(r);
    FontInfo info;
    GetFontInfo(&info);
    r.fontAscent = info.ascent;
    r.lineHeight = int16_t(std::max(1, info.ascent + info.descent + info.leading));
}

void TESetText(const void* text, int32_t length, TEHandle te)
{
    if (!te)
        return;
    TERec& r = **te;
    // Selecting everything first makes replaceSelection swap out the whole text, and a null text
    // empties it. The caret ends after the new text, and nothing is redrawn.
    r.selStart = 0;
    r.selEnd = r.teLength;
    replaceSelection(r, static_cast<const char*>(text), text ? std::max(0, length) : 0);
}

Handle TEGetText(TEHandle te)
{
    return te ? (*te)->hText : nullptr;
}

void TESetSelect(int32_t selStart, int32_t selEnd, TEHandle te)
{
    if (!te)
        return;
    TERec& r = **te;
    // Both ends are clamped and then ordered, so (10, 3) on 5 bytes of text selects 3 .. 5,
    // anchored at 3.
    const int32_t a = std::clamp<int32_t>(selStart, 0, r.teLength);
    const int32_t b = std::clamp<int32_t>(selEnd, 0, r.teLength);
    r.selStart = int16_t(std::min(a, b));
    r.selEnd = int16_t(std::max(a, b));
    r.anchor = r.selStart;
    redraw(r);
}

void TEKey(char key, TEHandle te)
{
    if (!te)
        return;
    TERec& r = **te;
    // With a caret, backspace first widens the selection to take in the byte before it. At offset
    // 0 the selection stays empty and nothing is deleted.
    if (key == 8) {
        if (r.selStart == r.selEnd && r.selStart > 0)
            --r.selStart;
        replaceSelection(r, "", 0);
    } else if (key == 28 || key == 29) {
        // With a range selected, left collapses to its start and right to its end. With a caret,
        // either key moves it one byte, kept within 0 .. teLength.
        const int16_t at = key == 28 ? (r.selStart == r.selEnd ? int16_t(std::max(0, r.selStart - 1)) : r.selStart)
                                     : (r.selStart == r.selEnd ? int16_t(std::min<int>(r.teLength, r.selEnd + 1))
                                                               : r.selEnd);
        r.selStart = r.selEnd = r.anchor = at;
    } else if (key == 30 || key == 31) {
        // Up and down arrows are ignored, with no redraw and no blink reset.
        return;
    } else {
        // Any other byte, control characters included, is typed over the selection.
        replaceSelection(r, &key, 1);
    }
    r.caretState = 1;
    r.caretTime = TickCount();
    redraw(r);
}

void TEDelete(TEHandle te)
{
    if (!te)
        return;
    replaceSelection(**te, "", 0);
    redraw(**te);
}

void TEInsert(const void* text, int32_t length, TEHandle te)
{
    if (!te || !text || length <= 0)
        return;
    TERec& r = **te;
    const int16_t start = r.selStart, end = r.selEnd;
    // Collapsing the selection to its start makes replaceSelection insert without removing
    // anything. The old selection is then shifted by the count actually inserted, which the length
    // cap or a failed resize may reduce. Example: 2 .. 5 with 3 bytes inserted becomes 5 .. 8.
    r.selEnd = r.selStart;
    replaceSelection(r, static_cast<const char*>(text), length);
    const int16_t added = int16_t(r.selStart - start);
    r.selStart = int16_t(start + added);
    r.selEnd = int16_t(end + added);
    r.anchor = r.selStart;
    redraw(r);
}

void TEPaste(TEHandle te)
{
    if (!te)
        return;
    auto found = scrap().find(0x54455854);   // 'TEXT'
    if (found == scrap().end())
        return;
    replaceSelection(**te, reinterpret_cast<const char*>(found->second.data()), int(found->second.size()));
    redraw(**te);
}

void TEClick(Point where, Boolean extend, TEHandle te)
{
    if (!te)
        return;
    TERec& r = **te;
    // The record's port and style are needed here because offsetOf measures with TextWidth.
    RecordPort port(r);
    const std::vector<TextLine> lines = linesOf(r);
    const int16_t at = int16_t(offsetOf(r, lines, where));
    // The anchor is not moved, so repeated Shift-clicks all pivot on the same end.
    if (extend) {
        r.selStart = std::min(r.anchor, at);
        r.selEnd = std::max(r.anchor, at);
    } else {
        r.selStart = r.selEnd = r.anchor = at;
    }
    r.caretState = 1;
    r.caretTime = TickCount();
    redraw(r);
}

void TEIdle(TEHandle te)
{
    if (!te)
        return;
    TERec& r = **te;
    // Only an active record that shows a caret, rather than a range, blinks.
    if (!r.active || r.selStart != r.selEnd)
        return;
    const uint32_t now = TickCount();
    // Unsigned subtraction keeps the interval correct when the tick count wraps.
    if (now - r.caretTime < uint32_t(kTECaretTicks))
        return;
    r.caretTime = now;
    r.caretState = r.caretState ? 0 : 1;
    // Only the caret is repainted, not the whole view.
    RecordPort port(r);
    drawCaret(r, linesOf(r));
}

void TEActivate(TEHandle te)
{
    if (!te)
        return;
    (*te)->active = 1;
    (*te)->caretState = 1;
    (*te)->caretTime = TickCount();
    redraw(**te);
}

void TEDeactivate(TEHandle te)
{
    if (!te)
        return;
    (*te)->active = 0;
    (*te)->caretState = 0;
    // Redrawing removes the highlight and the caret, because update draws both only while the
    // record is active.
    redraw(**te);
}

void TEUpdate(const Rect* rect, TEHandle te)
{
    if (te)
        update(**te, rect);
}

namespace {

void update(TERec& r, const Rect* rect)
{
    if (!r.inPort)
        return;
    RecordPort port(r);
    RgnHandle savedClip = NewRgn();
    GetClip(savedClip);
    // The clip is the view rect, narrowed by rect and by the port's existing clip; the existing
    // clip is restored at the end. An empty intersection clips everything away.
    Rect clip = r.viewRect;
    if (rect)
        SectRect(&clip, rect, &clip);
    RgnHandle area = NewRgn();
    RectRgn(area, &clip);
    SectRgn(area, savedClip, area);
    SetClip(area);
    DisposeRgn(area);
    // The order is erase, highlight bands, text over them, then the caret. A hidden caret needs no
    // painting because the erase has already cleared it.
    EraseRect(&r.viewRect);
    const std::vector<TextLine> lines = linesOf(r);
    const char* text = textOf(r);
    if (r.active && r.selStart != r.selEnd) {
        const RGBColor highlight{0xAAAA, 0xCCCC, 0xFFFF};
        RGBColor fore;
        GetForeColor(&fore);
        RGBForeColor(&highlight);
        for (size_t i = 0; i < lines.size(); ++i) {
            // This is each line's share of the selection; break bytes are not shown, so they get
            // no highlight.
            const int from = std::max<int>(r.selStart, lines[i].start);
            const int to = std::min<int>(r.selEnd, lines[i].end);
            if (from >= to)
                continue;
            const Point a = pointOf(r, lines, from);
            const int16_t width = TextWidth(text, int16_t(from), int16_t(to - from));
            const Rect band{a.v, a.h, int16_t(a.v + r.lineHeight), int16_t(a.h + width)};
            PaintRect(&band);
        }
        RGBForeColor(&fore);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const int16_t left = lineLeft(text, lines[i], r.destRect, r.just);
        ::MoveTo(left, int16_t(r.destRect.top + int(i) * r.lineHeight + r.fontAscent));
        DrawText(text, int16_t(lines[i].start), int16_t(lines[i].end - lines[i].start));
    }
    if (r.active && r.selStart == r.selEnd && r.caretState)
        drawCaret(r, lines);
    SetClip(savedClip);
    DisposeRgn(savedClip);
}

} // namespace

void TETextBox(const void* text, int32_t length, const Rect* box, int16_t just)
{
    // Draws in the current port with its current style, not a record's. The box is erased even
    // when there is no text, and bytes past kTEMaxLength are not drawn.
    if (!box)
        return;
    EraseRect(box);
    if (!text || length <= 0)
        return;
    const char* bytes = static_cast<const char*>(text);
    const int count = std::min<int32_t>(length, kTEMaxLength);
    FontInfo info;
    GetFontInfo(&info);
    const int lineHeight = std::max(1, info.ascent + info.descent + info.leading);
    RgnHandle savedClip = NewRgn();
    GetClip(savedClip);
    RgnHandle area = NewRgn();
    RectRgn(area, box);
    SectRgn(area, savedClip, area);
    SetClip(area);
    DisposeRgn(area);
    const std::vector<TextLine> lines = layOut(bytes, count, box->right - box->left);
    for (size_t i = 0; i < lines.size(); ++i) {
        ::MoveTo(lineLeft(bytes, lines[i], *box, just), int16_t(box->top + int(i) * lineHeight + info.ascent));
        DrawText(bytes, int16_t(lines[i].start), int16_t(lines[i].end - lines[i].start));
    }
    SetClip(savedClip);
    DisposeRgn(savedClip);
}

Point TEGetPoint(int16_t offset, TEHandle te)
{
    if (!te)
        return {0, 0};
    RecordPort port(**te);
    return pointOf(**te, linesOf(**te), std::clamp<int>(offset, 0, (*te)->teLength));
}

int16_t TEGetOffset(Point where, TEHandle te)
{
    if (!te)
        return 0;
    RecordPort port(**te);
    return int16_t(offsetOf(**te, linesOf(**te), where));
}

int32_t ZeroScrap(void)
{
    scrap().clear();
    return 0;
}

int32_t PutScrap(int32_t length, uint32_t type, const void* source)
{
    // A zero length with no source stores an empty item.
    if (length < 0 || (length > 0 && !source))
        return -50;   // paramErr
    const auto* bytes = static_cast<const uint8_t*>(source);
    scrap()[type].assign(bytes, bytes + length);
    return 0;
}

int32_t GetScrap(Handle dest, uint32_t type, int32_t* offset)
{
    if (offset)
        *offset = 0;
    auto found = scrap().find(type);
    if (found == scrap().end())
        return noTypeErr;
    const auto& bytes = found->second;
    if (dest) {
        // The handle is resized to the item, so an empty item leaves it at size 0, and a failed
        // resize answers memFullErr. With no handle, only the length is answered.
        SetHandleSize(dest, Size(bytes.size()));
        if (MemError() != noErr)
            return memFullErr;
        if (!bytes.empty())
            std::memcpy(*dest, bytes.data(), bytes.size());
    }
    return int32_t(bytes.size());
}
