// Sliders: where the handle is drawn, free and handle clicks, fine drags with shift, and the
// arrow keys. Pictures of the frame show the handle (image 3 of a strip) on the frame's black.

#include "ControlSupport.h"

#include "CSlider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

using namespace GUI;

namespace {

// handleSpan recognises the handle's pixels by red equal to handleImage × 8, green 100 and blue
// 200.
constexpr long handleImage = 3;

class SliderTest : public testing::Test {
protected:
    SliderTest() : listener(log), frame(new CFrame(CRect(0, 0, 200, 200), nullptr, nullptr))
    {
        frame->setBackgroundColor(CColor{0, 0, 0, 255});
        // Four images, 20 by 20 each, so the strip has image 3 at rows 60 to 79.
        CBitmap* strip = stripBitmap(*frame, 20, 20, handleImage + 1);
        handle = new CBitmap(*frame, 20, 20);   // the strip's image 3 alone
        // Each row copies 80 elements with the same stride in both bitmaps. Source row handleImage
        // × 20 + y maps y 0 to strip row 60.
        for (long y = 0; y < 20; ++y)
            for (long x = 0; x < 80; ++x)
                handle->getHandle()[y * 80 + x] = strip->getHandle()[(handleImage * 20 + y) * 80 + x];
        // The pixels were written directly, so the bitmap must be marked dirty before its image is
        // drawn.
        handle->setBitsDirty();
        strip->forget();
    }
    ~SliderTest() override
    {
        // A test may null this after giving away the fixture's reference.
        if (handle)
            handle->forget();
        frame->forget();
    }

    // A horizontal slider 120 wide at the frame's top left whose handle travels 100 pixels,
    // value 0 at the left.
    CSlider* addHorizontal()
    {
        auto* slider = new CHorizontalSlider(CRect(0, 0, 120, 20), &listener, 1, CPoint(0, 0), 120, handle, nullptr,
                                             CPoint(), kLeft);
        frame->addView(slider);
        return slider;
    }

    // The handle's first and last pixel along the axis in the picture, on the line across it at
    // cross; {-1, -1} when it does not show.
    std::pair<long, long> handleSpan(bool horizontal, long cross)
    {
        // Renders the whole 200 by 200 frame and scans one full line along the axis.
        const auto picture = rdx::renderFrame(frame);
        long first = -1;
        long last = -1;
        for (long i = 0; i < 200; ++i) {
            const auto p = horizontal ? picture->pixel(int(i), int(cross)) : picture->pixel(int(cross), int(i));
            if (p.red == handleImage * 8 && p.green == 100 && p.blue == 200) {
                if (first < 0)
                    first = i;
                last = i;
            }
        }
        return {first, last};
    }

    CMouseEventResult press(CSlider* slider, long h, long v, long buttons = kButtonLeft)
    {
        CPoint where(h, v);
        return slider->onMouseDown(where, buttons);
    }

    CMouseEventResult drag(CSlider* slider, long h, long v, long buttons = kButtonLeft)
    {
        CPoint where(h, v);
        return slider->onMouseMoved(where, buttons);
    }

    ControlLog log;
    RecordingListener listener;
    CFrame* frame;
    CBitmap* handle;
};

} // namespace

TEST_F(SliderTest, TheHandleSitsWhereItsValueAndLimitsPutIt)
{
    struct Case {
        const char* name;
        bool horizontal;
        long style;
        float value;
        long first;   // the handle's first pixel along the axis
    };
    // Travel from 20 to 110 on a slider from 10 to 130: the handle's lower limit is 10 pixels
    // into the view. Value 0 would put it at the view's start; the limit holds it at 20.
    const Case cases[] = {{"horizontal, value 0 at the left", true, kLeft, 0.0f, 20},
                          {"horizontal, value 0 at the left, 0.5", true, kLeft, 0.5f, 10 + 45},
                          {"horizontal, value 0 at the right, 0.25", true, kRight, 0.25f, 10 + 67},
                          {"vertical, value 0 at the top", false, kTop, 0.0f, 20},
                          {"vertical, value 0 at the bottom, 0.25", false, kBottom, 0.25f, 10 + 67}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSlider* slider;
        if (c.horizontal)
            slider = new CHorizontalSlider(CRect(10, 0, 130, 20), nullptr, 1, 20, 110, handle, nullptr, CPoint(),
                                           c.style);
        else
            slider = new CVerticalSlider(CRect(0, 10, 20, 130), nullptr, 1, 20, 110, handle, nullptr, CPoint(),
                                         c.style);
        frame->addView(slider);
        slider->setValue(c.value);
        EXPECT_EQ(slider->getHandleMin(), 10);
        EXPECT_EQ(slider->getHandleMax(), 10 + 90 + 20);
        EXPECT_EQ(handleSpan(c.horizontal, 10), (std::pair<long, long>{c.first, c.first + 19}));
        frame->removeView(slider);
    }
}

TEST_F(SliderTest, AFreeClickCentresTheHandleAndAHandleClickKeepsItsPlace)
{
    CSlider* slider = addHorizontal();
    // 60 is 50 into a 100 travel once the handle is centred on the mouse, giving about 0.5. The
    // press logs "begin" and the release logs "end".
    EXPECT_EQ(press(slider, 60, 10), kMouseHandled);
    EXPECT_NEAR(slider->getValue(), 0.5f, 0.011f);
    const auto [first, last] = handleSpan(true, 10);
    EXPECT_NEAR((first + last + 1) / 2.0, 60.0, 1.0) << "the handle's centre under the mouse";
    EXPECT_EQ(log.front(), "begin");
    CPoint up(60, 10);
    slider->onMouseUp(up, kButtonLeft);
    EXPECT_EQ(log.back(), "end");

    slider->setFreeClick(false);
    slider->setValue(0.0f);
    log.clear();
    // With free clicks off, presses away from the handle are not handled, log nothing and leave
    // the value alone.
    EXPECT_EQ(press(slider, 60, 10), kMouseNotHandled) << "beside the handle";
    EXPECT_EQ(press(slider, 10, 25), kMouseNotHandled) << "below it";
    EXPECT_EQ(slider->getValue(), 0.0f);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(press(slider, 15, 10), kMouseHandled) << "on it, 15 pixels in";
    EXPECT_EQ(slider->getValue(), 0.0f) << "the handle stays under the mouse";
    // Moving 50 pixels over the travel of 100 from value 0 gives 0.5.
    drag(slider, 65, 10);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.5f);
}

TEST_F(SliderTest, ShiftMovesTenTimesFinerAndAShiftPressDoesNotMove)
{
    CSlider* slider = addHorizontal();
    slider->setValue(0.5f);
    const long shifted = kButtonLeft | kModifierShift;
    EXPECT_EQ(press(slider, 59, 10, shifted), kMouseHandled);
    EXPECT_EQ(slider->getValue(), 0.5f);
    // With shift, 100 pixels of mouse give a tenth of the 100 travel, so 0.1.
    drag(slider, 159, 10, shifted);
    EXPECT_NEAR(slider->getValue(), 0.6f, 1e-5f) << "100 pixels over a travel of 100";
    drag(slider, 59, 10, shifted);
    EXPECT_NEAR(slider->getValue(), 0.5f, 1e-5f);
    drag(slider, 109, 10, kButtonLeft);
    EXPECT_NEAR(slider->getValue(), 1.0f, 1e-5f) << "without shift the mouse's place again";
}

TEST_F(SliderTest, ArrowsAndTheWheelStepByTheWheelIncrementUpToTheLimits)
{
    CSlider* slider = addHorizontal();
    struct Step {
        unsigned char virt;   // 0: the wheel
        bool shift;
        float after;
    };
    // Keys 13 and 12 raise the value, and 14 and 11 lower it. The wheel raises it. Each step is
    // 0.1, or 0.01 with shift. From 0.91 a step clamps to 1.0, and a step at 1.0 changes nothing.
    const Step steps[] = {{13, false, 0.6f}, {13, true, 0.61f}, {12, false, 0.71f}, {14, false, 0.61f},
                          {11, true, 0.6f},  {0, false, 0.7f},  {0, true, 0.71f},   {13, false, 0.81f},
                          {13, false, 0.91f}, {13, false, 1.0f}, {13, false, 1.0f}};
    slider->setValue(0.5f);
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << int(s.virt) << (s.shift ? " shift" : ""));
        if (s.virt) {
            VstKeyCode key{0, s.virt, std::uint8_t(s.shift ? 1 : 0)};
            EXPECT_EQ(slider->onKeyDown(key), 1);
        } else {
            EXPECT_TRUE(slider->onWheel(CPoint(10, 10), 1.0f, s.shift ? long(kModifierShift) : 0L));
        }
        EXPECT_NEAR(slider->getValue(), s.after, 1e-5f);
        slider->setDirty(false);   // drawn, as the frame's idle would
    }
    // Eleven steps, of which only the last, at the maximum, logs no "end".
    EXPECT_EQ(std::count(log.begin(), log.end(), "end"), 10) << "no change at the maximum, no edit";
    VstKeyCode other{'a', 0, 0};
    // A key this slider does not use returns -1.
    EXPECT_EQ(slider->onKeyDown(other), -1);
}

TEST_F(SliderTest, ACopyHoldsItsOwnHandle)
{
    CSlider* slider = addHorizontal();
    slider->setValue(1.0f);
    auto* copy = static_cast<CSlider*>(slider->newCopy());
    // The original is released here, so the copy draws with the handle reference it holds itself.
    frame->removeView(slider);
    frame->addView(copy);
    EXPECT_STREQ(copy->getClassName(), "CSlider");
    EXPECT_TRUE(copy->isTypeOf("CControl"));
    // Value 1.0 puts the 20 pixel handle at the end of its 100 pixel travel.
    EXPECT_EQ(handleSpan(true, 10), (std::pair<long, long>{100, 119}));
}

TEST_F(SliderTest, SettingTheHandleItHoldsKeepsIt)
{
    CSlider* slider = addHorizontal();
    slider->setValue(1.0f);
    CBitmap* held = handle;
    handle = nullptr;
    // The fixture nulls its pointer first, so its destructor does not forget the handle again.
    held->forget();   // the slider's reference is the last
    ASSERT_EQ(held->getNbReference(), 1);
    slider->setHandle(held);
    // Setting the handle it already holds neither releases nor adds a reference, and the bitmap
    // still draws.
    EXPECT_EQ(held->getNbReference(), 1);
    EXPECT_EQ(handleSpan(true, 10), (std::pair<long, long>{100, 119}));
}
