// Film-strip controls: the frame each shows, the movie button's toggle and the animation's cycle.

#include "ControlSupport.h"

#include "CMovieBitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

using namespace GUI;

namespace {

class MovieTest : public testing::Test {
protected:
    // A frame with no editor and a strip of 11 frames, each 20 x 20. The destructor releases the
    // strip and the frame.
    MovieTest() : listener(log), frame(new CFrame(CRect(0, 0, 100, 100), nullptr, nullptr))
    {
        strip = stripBitmap(*frame, 20, 20, 11);
    }
    ~MovieTest() override
    {
        strip->forget();
        frame->forget();
    }

    ControlLog log;
    RecordingListener listener;
    CFrame* frame;
    CBitmap* strip;
};

} // namespace

TEST_F(MovieTest, MovieBitmapShowsTheFrameOfItsValue)
{
    auto* movie = new CMovieBitmap(CRect(0, 0, 20, 20), nullptr, 0, strip, CPoint());
    frame->addView(movie);
    // Frames run from 0 to 10. 0.45 shows frame 5. 1.3 is stored and shown as 1, frame 10. -0.2
    // shows frame 0 but is stored unclamped. NaN shows frame 0.
    for (auto [value, shown, stored] : {std::tuple{0.45f, 5L, 0.45f}, std::tuple{1.3f, 10L, 1.0f},
                                        std::tuple{-0.2f, 0L, -0.2f}, std::tuple{std::nanf(""), 0L, std::nanf("")}}) {
        SCOPED_TRACE(value);
        movie->setValue(value);
        EXPECT_EQ(shownImage(frame, 10, 10), shown);
        // NaN never compares equal, so the stored value is checked only for the other cases.
        if (!std::isnan(stored)) {
            EXPECT_EQ(movie->getValue(), stored);
        }
    }
    // A zero-height control counts its frames without dividing by zero.
    CMovieBitmap flat(CRect(0, 0, 20, 0), nullptr, 0, strip, CPoint());
    // Zero height gives zero for the height of one image.
    EXPECT_EQ(flat.getHeightOfOneImage(), 0);
}

TEST_F(MovieTest, MovieButtonTogglesAndADragOutKeepsItsValue)
{
    auto* button = new CMovieButton(CRect(0, 0, 20, 20), &listener, 3, strip, CPoint());
    frame->addView(button);
    button->setValue(1.0f);
    button->setDirty(false);
    CPoint in(10, 10);
    CPoint out(60, 60);
    // The press toggles 1 to 0. Dragging out restores 1, and releasing outside keeps it, as the
    // log shows.
    button->onMouseDown(in, kButtonLeft);
    button->onMouseMoved(out, kButtonLeft);
    button->onMouseUp(out, kButtonLeft);
    EXPECT_EQ(button->getValue(), 1.0f);
    EXPECT_EQ(log, (ControlLog{"begin", "changed 0", "changed 1", "end"}));
    log.clear();
    // A press and release inside toggles 1 to 0 and shows frame 0.
    button->onMouseDown(in, kButtonLeft);
    button->onMouseUp(in, kButtonLeft);
    EXPECT_EQ(button->getValue(), 0.0f);
    EXPECT_EQ(shownImage(frame, 10, 10), 0);
}

TEST_F(MovieTest, AutoAnimationDrawsOnlyWhenOpenAndCyclesEveryFrame)
{
    auto* animation = new CAutoAnimation(CRect(0, 0, 20, 20), &listener, 4, strip, CPoint());
    frame->addView(animation);
    frame->setBackgroundColor(CColor{0, 0, 0, 255});
    // shownImage returns -1 when no strip frame shows, only the black background.
    EXPECT_EQ(shownImage(frame, 10, 10), -1);   // closed: the frame's background
    CPoint p(10, 10);
    animation->onMouseDown(p, kButtonLeft);
    EXPECT_TRUE(animation->isWindowOpened());
    animation->nextPixmap();
    animation->nextPixmap();
    EXPECT_EQ(shownImage(frame, 10, 10), 2);
    for (int i = 0; i < 8; ++i)
        animation->nextPixmap();
    // The value is the frame index times the image height: 10 x 20 = 200 after ten steps.
    EXPECT_EQ(animation->getValue(), 200.0f);   // the last frame is in the cycle
    animation->nextPixmap();
    // Stepping past the last frame wraps to 0, and stepping back from 0 wraps to 200.
    EXPECT_EQ(animation->getValue(), 0.0f);
    animation->previousPixmap();
    EXPECT_EQ(animation->getValue(), 200.0f);
    animation->onMouseDown(p, kButtonLeft);
    EXPECT_FALSE(animation->isWindowOpened());
    // Only the two presses notify the listener, each with 0; stepping through frames sends
    // nothing.
    EXPECT_EQ(log, (ControlLog{"changed 0", "changed 0"}));
}
