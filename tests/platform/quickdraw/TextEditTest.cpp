// TextEdit records over an offscreen port: typing over the selection, the caret's moves and
// blinking, clicks and Shift-clicks, wrapping, justification and pasting the scrap's 'TEXT'.

#include "Clock.h"
#include "QuickDrawTest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr uint32_t textScrap = 0x54455854;      // 'TEXT'
constexpr uint32_t pictureScrap = 0x50494354;   // 'PICT'

std::string textOf(TEHandle te)
{
    return std::string(*TEGetText(te), size_t((*te)->teLength));
}

class TextEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = QDNewOffscreenPort(200, 100);
        SetPort(port);
        TextFont(3);
        TextSize(12);
        te = TENew(&box, &box);
        ASSERT_NE(te, nullptr);
    }
    void TearDown() override
    {
        TEDispose(te);
        SetPort(nullptr);
        QDDisposeOffscreenPort(port);
    }
    // The count of pixels in the box that are not white.
    int inkedPixels()
    {
        int inked = 0;
        for (int16_t y = box.top; y < box.bottom; ++y)
            for (int16_t x = box.left; x < box.right; ++x)
                inked += QDPortPixel(port, x, y) != 0xFFFFFF;
        return inked;
    }
    const Rect box{10, 10, 60, 150};
    CGrafPtr port = nullptr;
    TEHandle te = nullptr;
};

TEST_F(TextEdit, KeysTypeOverTheSelectionAndEditAtTheCaret)
{
    const std::string start = "tempo 120";
    TESetText(start.data(), int32_t(start.size()), te);
    TESetSelect(6, 9, te);
    struct Step {
        char key;
        const char* text;
        int16_t caret;
    };
    const Step steps[] = {{'9', "tempo 9", 7},  {'5', "tempo 95", 8}, {8, "tempo 9", 7},     {28, "tempo 9", 6},
                          {28, "tempo 9", 5},   {'!', "tempo! 9", 6}, {29, "tempo! 9", 7},   {8, "tempo!9", 6}};
    for (const Step& s : steps) {
        SCOPED_TRACE(int(s.key));
        TEKey(s.key, te);
        EXPECT_EQ(textOf(te), s.text);
        EXPECT_EQ((*te)->selStart, s.caret);
        EXPECT_EQ((*te)->selEnd, s.caret);
    }
    // Backspace at the start and left arrow there change nothing.
    TESetSelect(0, 0, te);
    TEKey(8, te);
    TEKey(28, te);
    EXPECT_EQ(textOf(te), "tempo!9");
    EXPECT_EQ((*te)->selStart, 0);
}

TEST_F(TextEdit, ClicksPlaceTheCaretAndShiftClicksStretchTheSelectionFromItsAnchor)
{
    const std::string text = "abcdefgh";
    TESetText(text.data(), int32_t(text.size()), te);
    TEActivate(te);
    // The boundary after each character, from the caret's own position.
    const Point afterC = TEGetPoint(3, te);
    const Point afterF = TEGetPoint(6, te);
    const Point afterA = TEGetPoint(1, te);
    EXPECT_GT(afterF.h, afterC.h);
    EXPECT_EQ(afterC.v, box.top);
    TEClick({int16_t(afterC.v + 3), int16_t(afterC.h + 1)}, false, te);
    EXPECT_EQ((*te)->selStart, 3);
    EXPECT_EQ((*te)->selEnd, 3);
    TEClick({int16_t(afterF.v + 3), afterF.h}, true, te);
    EXPECT_EQ((*te)->selStart, 3);
    EXPECT_EQ((*te)->selEnd, 6);
    TEClick({int16_t(afterA.v + 3), afterA.h}, true, te);   // back past the anchor
    EXPECT_EQ((*te)->selStart, 1);
    EXPECT_EQ((*te)->selEnd, 3);
    TEKey('X', te);
    EXPECT_EQ(textOf(te), "aXdefgh");
    // Beyond the text's end and below its line: the end.
    TEClick({int16_t(box.bottom - 1), int16_t(box.right - 1)}, false, te);
    EXPECT_EQ((*te)->selStart, (*te)->teLength);
}

TEST_F(TextEdit, PasteReplacesTheSelectionWithTheScrapsText)
{
    const std::string text = "gain 10 dB";
    TESetText(text.data(), int32_t(text.size()), te);
    ASSERT_EQ(ZeroScrap(), 0);
    TESetSelect(5, 7, te);
    TEPaste(te);   // nothing on the scrap: nothing happens
    EXPECT_EQ(textOf(te), "gain 10 dB");
    const std::string clip = "-6.5";
    ASSERT_EQ(PutScrap(int32_t(clip.size()), textScrap, clip.data()), 0);
    ASSERT_EQ(PutScrap(3, pictureScrap, "xyz"), 0);
    TEPaste(te);
    EXPECT_EQ(textOf(te), "gain -6.5 dB");
    EXPECT_EQ((*te)->selStart, 9);
    EXPECT_EQ((*te)->selEnd, 9);

    Handle read = NewHandle(0);
    int32_t offset = 7;
    EXPECT_EQ(GetScrap(read, textScrap, &offset), 4);
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(std::string(*read, 4), "-6.5");
    EXPECT_EQ(GetScrap(nullptr, pictureScrap, &offset), 3);
    ZeroScrap();
    EXPECT_EQ(GetScrap(read, textScrap, &offset), noTypeErr);
    DisposeHandle(read);
}

TEST_F(TextEdit, TheCaretOfAnActiveRecordBlinksEveryThirtyTicks)
{
    platform::runloop::ScopedFakeClock clock;
    const std::string text = "a    ";   // the caret between spaces: no glyph beside it
    TESetText(text.data(), int32_t(text.size()), te);
    TESetSelect(3, 3, te);
    TEActivate(te);
    const Point caret = TEGetPoint(3, te);
    const int16_t x = caret.h, y = int16_t(caret.v + (*te)->lineHeight / 2);
    EXPECT_EQ(QDPortPixel(port, x, y), 0x000000u);
    clock.fake().advanceNanoseconds(int64_t(29) * 1000000000 / 60);
    TEIdle(te);
    EXPECT_EQ(QDPortPixel(port, x, y), 0x000000u);   // not yet
    clock.fake().advanceNanoseconds(int64_t(2) * 1000000000 / 60);
    TEIdle(te);
    EXPECT_EQ(QDPortPixel(port, x, y), 0xFFFFFFu);   // off
    clock.fake().advanceNanoseconds(int64_t(31) * 1000000000 / 60);
    TEIdle(te);
    EXPECT_EQ(QDPortPixel(port, x, y), 0x000000u);   // on again
    // An inactive record shows no caret and does not blink.
    TEDeactivate(te);
    EXPECT_EQ(QDPortPixel(port, x, y), 0xFFFFFFu);
    clock.fake().advanceNanoseconds(int64_t(31) * 1000000000 / 60);
    TEIdle(te);
    EXPECT_EQ(QDPortPixel(port, x, y), 0xFFFFFFu);
}

TEST_F(TextEdit, TextWrapsAtTheWidthAndLineBreaksAndFollowsTheJustification)
{
    const std::string text = "one two three four five six\rseven";
    TESetText(text.data(), int32_t(text.size()), te);
    // Wrapped at spaces within the 140 pixels; the break starts a line of its own.
    const Point seven = TEGetPoint(int16_t(text.find("seven")), te);
    EXPECT_EQ(seven.h, box.left);
    EXPECT_GE(seven.v, box.top + 2 * (*te)->lineHeight);
    const Point six = TEGetPoint(int16_t(text.find("six") + 3), te);
    EXPECT_LE(six.h, box.right);

    struct Case {
        int16_t just;
        int16_t leftOfShortLine;   // "seven"
    };
    const int16_t width = TextWidth("seven", 0, 5);
    const Case cases[] = {{teFlushLeft, box.left},
                          {teFlushDefault, box.left},
                          {teFlushRight, int16_t(box.right - width)},
                          {teCenter, int16_t(box.left + (box.right - box.left - width) / 2)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.just);
        TESetAlignment(c.just, te);
        EXPECT_EQ(TEGetPoint(int16_t(text.find("seven")), te).h, c.leftOfShortLine);
    }
    // TETextBox draws the same lines inside its box only.
    const RGBColor black{0, 0, 0};
    RGBForeColor(&black);
    const Rect outside{0, 0, 100, 200};
    EraseRect(&outside);
    TETextBox(text.data(), int32_t(text.size()), &box, teFlushLeft);
    EXPECT_GT(inkedPixels(), 0);
    for (int16_t x = 0; x < 200; ++x)
        EXPECT_EQ(QDPortPixel(port, x, int16_t(box.bottom + 5)), 0xFFFFFFu) << x;
}

} // namespace
