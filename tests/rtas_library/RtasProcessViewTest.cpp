/*
 * Tests the root view that a process builds in EffectInit from CreateCustomView, and what view
 * requests answer with and without it. ViewProcess gives its root one child view carrying the
 * tempo control's code. The root exists from EffectInit until FreeResources. With views switched
 * off, no root is made and the view requests answer empty values. An effect process falls back on
 * its own HandleKeyDown when the view leaves a key unhandled.
 */
#include "CPlugInView.h"
#include "CPluginControl_Discrete.h"
#include "EffectProcess.h"
#include "HostMessages.h"
#include "RtasTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A root view 200 wide and 100 high with the tempo control's view at (10, 10)-(50, 50).
class ViewProcess : public rtastest::TestProcess {
public:
    ViewProcess()
    {
        AddControl(new CPluginControl_Discrete(FourCharCode("Tmpo"), "Tempo", 20, 320, 120, true));
    }
    // Rect fields run top, left, bottom, right, so the root is 100 high and 200 wide.
    CPlugInView* CreateCustomView() override
    {
        auto* root = new CPlugInView;
        root->SetRect(Rect{0, 0, 100, 200});
        auto* child = new CPlugInView;
        child->SetRect(Rect{10, 10, 50, 50});
        child->SetID(FourCharCode("Tmpo"));
        root->AddSubView(child, false);
        return root;
    }
};

TEST(RtasProcess, RootViewLivesFromEffectInitToFreeResources)
{
    ViewProcess process;
    EXPECT_EQ(process.GetRootView(), nullptr);
    ASSERT_EQ(process.EffectInit(), 0);
    ASSERT_NE(process.GetRootView(), nullptr);
    Rect rect{};
    process.GetViewRect(&rect);
    EXPECT_EQ(rect.bottom, 100);
    EXPECT_EQ(rect.right, 200);
    // The Point is given as (5, 7) and becomes top 5, left 7, so its first field is vertical.
    process.MoveView(Point{5, 7});
    process.GetViewRect(&rect);
    EXPECT_EQ(rect.top, 5);
    EXPECT_EQ(rect.left, 7);

    uint32_t code = 0;
    EXPECT_EQ(process.GetControlViewCode(1, &code), 0);
    EXPECT_EQ(code, FourCharCode("Tmpo"));
    // Indices 0, 2 and 1000000 are not controls. Each returns -7300 and writes the code 'NONE'.
    for (int32_t bad : {0, 2, 1000000}) {
        EXPECT_EQ(process.GetControlViewCode(bad, &code), -7300) << bad;
        EXPECT_EQ(code, FourCharCode("NONE"));
    }
    int16_t flag = 9, colour = 9;
    // No highlight has been set, so the flag and the colour both read 0.
    EXPECT_EQ(process.GetControlViewState(1, &flag, &colour), 0);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(colour, 0);
    int32_t control = -1;
    EXPECT_EQ(process.ChooseControl(Point{20, 20}, &control), 0);   // the child: bound to nothing
    EXPECT_EQ(control, 0);
    EventRecord key{};
    uint8_t handled = 9;
    // No view takes the key and ViewProcess has no key handler of its own, so handled is written
    // as 0.
    EXPECT_EQ(process.KeyDown(&key, &handled), 0);
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(process.SetView(nullptr), 0);
    process.FreeResources();
    EXPECT_EQ(process.GetRootView(), nullptr);
}

TEST(RtasProcess, ViewsOffMakeNoRootView)
{
    // Views stay off for the whole process lifetime and are switched back on at the end, so later
    // tests build views again.
    rtas::setViewsOff(true);
    ViewProcess process;
    EXPECT_EQ(process.EffectInit(), 0);
    EXPECT_EQ(process.GetRootView(), nullptr);
    Rect rect{1, 1, 1, 1};
    process.GetViewRect(&rect);
    // Without a root view, GetViewRect writes an empty rect over the 1s placed in it.
    EXPECT_EQ(rect.bottom, 0);
    int32_t control = -1;
    process.ChooseControl(Point{20, 20}, &control);
    EXPECT_EQ(control, 0);
    uint32_t code = 0;
    EXPECT_EQ(process.GetControlViewCode(2, &code), -7300);
    rtas::setViewsOff(false);
}

// An effect process asks its own HandleKeyDown when the root view leaves a key unhandled.
class KeyProcess : public CEffectProcessRTAS {
public:
    // KeyProcess does not override CreateCustomView, so the key falls through to HandleKeyDown,
    // whose 1 becomes the handled byte.
    int32_t Render(float**, float**, int32_t) override { return 0; }
    int32_t HandleKeyDown(EventRecord*) override
    {
        ++asked;
        return 1;
    }
    int asked = 0;
};

TEST(RtasProcess, EffectKeyDownFallsBackOnHandleKeyDown)
{
    KeyProcess process;
    ASSERT_EQ(process.EffectInit(), 0);
    EventRecord key{};
    uint8_t handled = 0;
    EXPECT_EQ(process.KeyDown(&key, &handled), 0);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(process.asked, 1);
}

} // namespace
