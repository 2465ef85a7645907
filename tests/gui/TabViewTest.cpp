// The tab view and its buttons on a frame without a native view.

#include "ControlSupport.h"
#include "ProbeViews.h"

#include "CFontDesc.h"
#include "CTabView.h"

#include <gtest/gtest.h>

using namespace GUI;

namespace {

// Each test builds its tab views on this frame, and the destructor's forget releases the frame the
// fixture created.
class TabTest : public testing::Test {
protected:
    TabTest() : frame(new CFrame(CRect(0, 0, 400, 300), nullptr, nullptr)) {}
    ~TabTest() override { frame->forget(); }

    // A tab view 300 x 200 with top buttons 60 wide and 20 high (tabRect 40 high: two images).
    CTabView* makeTabs(long count, CTabView::TabPosition position = CTabView::kPositionTop)
    {
        // The tab rectangle is 60 x 40, but each button is only 20 high, so button i sits at (60 *
        // i, 0, 60 * i + 60, 20) in the strip. For top tabs the content area left over is (0, 20,
        // 300, 200).
        auto* tabs = new CTabView(CRect(0, 0, 300, 200), frame, CRect(0, 0, 60, 40), nullptr, position);
        frame->addView(tabs);
        for (long i = 0; i < count; ++i)
            addTab(tabs, i);
        return tabs;
    }
    CView* addTab(CTabView* tabs, long i)
    {
        CRect content;
        // Asking the tab view for its content rectangle at the moment of adding makes every probe
        // view fill exactly the area beside the strip, whatever the position.
        tabs->getTabViewSize(content);
        auto* view = new ProbeView(content, "tab" + std::to_string(i), &log);
        // Lets a test see when the tab view lets go of the view, for instance on removeTab or
        // removeAllTabs.
        view->destroyed = &destroyed[i];
        // views and destroyed are indexed by the i passed here, not by tab position, so after a
        // removal views[k] need not be tab k. i must stay below 8.
        EXPECT_TRUE(tabs->addTab(view, ("Tab " + std::to_string(i)).c_str()));
        views[i] = view;
        return view;
    }
    // The button strip's buttons (the tab view's first subview).
    static CControl* button(CTabView* tabs, long i)
    {
        // This relies on the strip being subview 0 and on button i being the strip's i-th subview.
        return static_cast<CControl*>(asContainer(tabs->getView(0))->getView(i));
    }
    // Every subview of the tab view but the strip is a shown tab's view.
    static long shownViews(CTabView* tabs) { return tabs->getNbViews() - 1; }

    // One log shared by every probe view this fixture creates.
    EventLog log;
    CFrame* frame;
    CView* views[8] = {};
    bool destroyed[8] = {};
};

} // namespace

TEST_F(TabTest, FirstTabShowsWithoutBeingSelected)
{
    CTabView* tabs = makeTabs(1);
    EXPECT_EQ(tabs->getShownTabView(), views[0]);
    EXPECT_TRUE(tabs->isChild(views[0]));
    // Showing the first tab is not a selection: the index stays -1, yet that tab's button is
    // already on.
    EXPECT_EQ(tabs->getCurrentSelectedTab(), -1);
    EXPECT_EQ(button(tabs, 0)->getValue(), 1.0f);
    addTab(tabs, 1);
    EXPECT_EQ(tabs->getShownTabView(), views[0]) << "later tabs stay hidden";
    EXPECT_EQ(shownViews(tabs), 1);
    // The second button carries tag 20001.
    EXPECT_EQ(button(tabs, 1)->getTag(), 20001);
    // Button 1 lies right of button 0: 60 wide and half of tabRect's 40 high.
    EXPECT_EQ(button(tabs, 1)->getViewSize(), CRect(60, 0, 120, 20));
}

TEST_F(TabTest, SelectOnlyExistingTabs)
{
    CTabView* tabs = makeTabs(3);
    EXPECT_TRUE(tabs->selectTab(2));
    EXPECT_EQ(tabs->getShownTabView(), views[2]);
    // Selecting tab 2 turns off the button of the tab that was shown before it.
    EXPECT_EQ(button(tabs, 0)->getValue(), 0.0f);
    EXPECT_EQ(button(tabs, 2)->getValue(), 1.0f);
    // Indexes past the end (3 and 4) and negative ones must be refused without touching the
    // selection or the shown view.
    for (long index : {3L, 4L, -1L, -5L}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(tabs->selectTab(index));
        EXPECT_EQ(tabs->getCurrentSelectedTab(), 2);
        EXPECT_EQ(tabs->getShownTabView(), views[2]);
    }
    // However many selections are tried, only one tab's view is ever a child at a time.
    EXPECT_EQ(shownViews(tabs), 1);
}

TEST_F(TabTest, RemovingTheShownTabShowsThePreviousElseTheNext)
{
    CTabView* tabs = makeTabs(3);
    tabs->selectTab(1);
    EXPECT_TRUE(tabs->removeTab(views[1]));
    EXPECT_TRUE(destroyed[1]) << "the record released the view";
    // Tab 1 was shown, so the tab before it (tab 0) takes its place.
    EXPECT_EQ(tabs->getShownTabView(), views[0]);
    EXPECT_EQ(tabs->getTabCount(), 2);

    EXPECT_TRUE(tabs->removeTab(views[0]));
    // views[2] is now the only tab, at position 0, so its button is button 0.
    EXPECT_EQ(tabs->getShownTabView(), views[2]) << "the first had no previous tab";
    EXPECT_EQ(button(tabs, 0)->getValue(), 1.0f);

    // Removing a view that is no longer a tab, or null, reports false.
    EXPECT_FALSE(tabs->removeTab(views[0])) << "gone already";
    EXPECT_FALSE(tabs->removeTab(nullptr));
}

TEST_F(TabTest, RemovingTheLastTabLeavesNothingShown)
{
    CTabView* tabs = makeTabs(1);
    tabs->selectTab(0);
    EXPECT_TRUE(tabs->removeTab(views[0]));
    EXPECT_TRUE(destroyed[0]);
    EXPECT_EQ(tabs->getShownTabView(), nullptr);
    EXPECT_EQ(tabs->getCurrentSelectedTab(), -1);
    // Once the last tab is gone, the tab view's only subview is the strip, and the strip has no
    // buttons.
    EXPECT_EQ(tabs->getNbViews(), 1) << "only the empty strip is left";
    EXPECT_EQ(asContainer(tabs->getView(0))->getNbViews(), 0);
    // A tab added afterwards shows as the first one did.
    addTab(tabs, 1);
    EXPECT_EQ(tabs->getShownTabView(), views[1]);
    EXPECT_EQ(shownViews(tabs), 1);
}

TEST_F(TabTest, RemovingTheFirstThenAddingAndSelectingStaysConsistent)
{
    CTabView* tabs = makeTabs(2);
    EXPECT_TRUE(tabs->removeTab(views[0]));
    addTab(tabs, 2);
    addTab(tabs, 3);
    EXPECT_EQ(tabs->getTabCount(), 3);
    // Positions 0 to 2 hold views 1, 2 and 3, because views[] is indexed by the number passed to
    // addTab.
    const CView* expected[] = {views[1], views[2], views[3]};
    for (long i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(tabs->selectTab(i));
        EXPECT_EQ(tabs->getShownTabView(), expected[i]);
        EXPECT_EQ(shownViews(tabs), 1);
    }
    // Each button still selects its own tab.
    for (long i = 0; i < 3; ++i) {
        CControl* b = button(tabs, i);
        // The press lands two pixels inside each button's left edge and five down, within the
        // 20-high strip, in the strip's coordinates.
        CPoint where(b->getViewSize().left + 2, 5);
        b->onMouseDown(where, kButtonLeft);
        EXPECT_EQ(tabs->getShownTabView(), expected[i]) << i;
    }
    EXPECT_TRUE(tabs->removeAllTabs());
    EXPECT_EQ(tabs->getTabCount(), 0);
    // All four probe views are released, including views[0], which was removed before the others
    // were added.
    for (long i = 0; i < 4; ++i)
        EXPECT_TRUE(destroyed[i]) << i;
}

TEST_F(TabTest, EmptyTabViewClearsAndGoes)
{
    // This tab view is given the frame as parent but is never added to it, so the test must forget
    // it itself.
    auto* tabs = new CTabView(CRect(0, 0, 300, 200), frame, CRect(0, 0, 60, 40));
    EXPECT_TRUE(tabs->removeAllTabs());
    // The frame is not one of its tabs, so removing it is refused.
    EXPECT_FALSE(tabs->removeTab(frame));
    EXPECT_FALSE(tabs->selectTab(0));
    EXPECT_FALSE(tabs->addTab(nullptr, "none"));
    tabs->setViewSize(CRect(0, 0, 320, 230));   // no subviews to share the change among
    tabs->forget();
}

TEST_F(TabTest, PressingTheShownTabsButtonReportsZeroThenShowsItAgain)
{
    // The spy records the value the button reports, then passes the change on to the tab view as
    // its normal listener would.
    struct Spy : CControlListener {
        explicit Spy(CTabView* tabs) : tabs(tabs) {}
        void valueChanged(CControl* control) override
        {
            seen.push_back(control->getValue());
            tabs->valueChanged(control);
        }
        CTabView* tabs;
        std::vector<float> seen;
    };
    CTabView* tabs = makeTabs(2);
    Spy spy(tabs);
    CControl* b = button(tabs, 0);
    b->setListener(&spy);
    CPoint where(5, 5);
    // Pressing the button of the tab already shown first turns it off (value 0). The tab view then
    // turns it back on and keeps tab 0, now as an explicit selection with index 0 rather than -1.
    EXPECT_EQ(b->onMouseDown(where, kButtonLeft), kMouseHandledNoTracking);
    ASSERT_EQ(spy.seen.size(), 1u);
    EXPECT_EQ(spy.seen[0], 0.0f);
    EXPECT_EQ(b->getValue(), 1.0f);
    EXPECT_EQ(tabs->getShownTabView(), views[0]);
    EXPECT_EQ(tabs->getCurrentSelectedTab(), 0);
}

TEST_F(TabTest, AlignedTopTabs)
{
    struct Case {
        CTabView::TabAlignment alignment;
        long lefts[3];
    };
    // Three 60-wide buttons need 180 of the 300-wide strip. Centred they start at (300 - 180) / 2
    // = 60; right-aligned at 300 - 180 = 120; left-aligned at 0.
    const Case cases[] = {{CTabView::kAlignCenter, {60, 120, 180}},
                          {CTabView::kAlignRight, {120, 180, 240}},
                          {CTabView::kAlignLeft, {0, 60, 120}}};
    CTabView* tabs = makeTabs(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        tabs->alignTabs(c.alignment);
        for (long i = 0; i < 3; ++i) {
            EXPECT_EQ(button(tabs, i)->getViewSize(), CRect(c.lefts[i], 0, c.lefts[i] + 60, 20)) << i;
            // Each move of a button also moves its mouseable area, so clicks still reach it.
            EXPECT_EQ(button(tabs, i)->getMouseableArea(), button(tabs, i)->getViewSize()) << i;
        }
    }
}

TEST_F(TabTest, StripsAndContentOnEachEdge)
{
    struct Case {
        CTabView::TabPosition position;
        CRect strip;
        CRect secondButton;   // in the strip
        CRect content;
    };
    // Left and right strips are 60 wide and full height, with buttons stacked 20 apart. Top and
    // bottom strips are 20 high, with buttons 60 apart. The content area is whatever the strip
    // leaves.
    const Case cases[] = {
        {CTabView::kPositionLeft, CRect(0, 0, 60, 200), CRect(0, 20, 60, 40), CRect(60, 0, 300, 200)},
        {CTabView::kPositionRight, CRect(240, 0, 300, 200), CRect(0, 20, 60, 40), CRect(0, 0, 240, 200)},
        {CTabView::kPositionTop, CRect(0, 0, 300, 20), CRect(60, 0, 120, 20), CRect(0, 20, 300, 200)},
        {CTabView::kPositionBottom, CRect(0, 180, 300, 200), CRect(60, 0, 120, 20), CRect(0, 0, 300, 180)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        CTabView* tabs = makeTabs(2, c.position);
        EXPECT_EQ(tabs->getView(0)->getViewSize(), c.strip);
        EXPECT_EQ(button(tabs, 1)->getViewSize(), c.secondButton);
        CRect content;
        tabs->getTabViewSize(content);
        EXPECT_EQ(content, c.content);
        // The second button, clicked where it shows in the frame, shows the second tab.
        CPoint where(c.strip.left + c.secondButton.left + 3, c.strip.top + c.secondButton.top + 3);
        EXPECT_EQ(frame->onMouseDown(where, kButtonLeft), kMouseHandledNoTracking);
        EXPECT_EQ(tabs->getShownTabView(), views[1]);
        // Taking the tab view out of the frame means the next case's click can reach only that
        // case's tab view.
        frame->removeView(tabs);
    }
}

TEST_F(TabTest, HiddenTabsFollowTheResize)
{
    CTabView* tabs = makeTabs(2);
    views[1]->setAutosizeFlags(kAutosizeKeepLeft | kAutosizeKeepTop | kAutosizeFollowRight | kAutosizeFollowBottom);
    views[0]->setAutosizeFlags(views[1]->getAutosizeFlags());
    tabs->setViewSize(CRect(0, 0, 340, 230));
    // The tab view grows by 40 wide and 30 high, so the content area goes from (0, 20, 300, 200)
    // to (0, 20, 340, 230). The hidden tab is not a subview, so the tab view must resize it
    // itself.
    EXPECT_EQ(views[1]->getViewSize(), CRect(0, 20, 340, 230)) << "hidden, by its own flags";
    EXPECT_EQ(views[0]->getViewSize(), CRect(0, 20, 340, 230)) << "shown, by the container";
}

TEST_F(TabTest, FontStyleReachesEveryTabButton)
{
    CTabView* tabs = makeTabs(2);
    const CColor on{200, 10, 10, 255};
    const CColor off{10, 10, 200, 255};
    // The size, font and both text colours are passed on to each existing button.
    tabs->setTabFontStyle(kNormalFont, 17, on, off);
    for (long i = 0; i < 2; ++i) {
        auto* b = static_cast<CTabButton*>(button(tabs, i));
        EXPECT_EQ(b->getLabelFont()->getSize(), 17);
        EXPECT_STREQ(b->getLabelFont()->getName(), kNormalFont->getName());
        EXPECT_EQ(b->getOnTextColor().red, 200);
        EXPECT_EQ(b->getOffTextColor().blue, 200);
    }
    // The shared font keeps its size of 12, so each button was given its own copy set to 17.
    EXPECT_EQ(kNormalFont->getSize(), 12) << "a copy was changed";
}

TEST_F(TabTest, CopyStartsWithoutTabs)
{
    CTabView* tabs = makeTabs(2);
    auto* copy = static_cast<CTabView*>(tabs->newCopy());
    // The copy keeps the tab rectangle but has no tabs. It does not even have a strip, so it has
    // zero subviews.
    EXPECT_EQ(copy->getTabCount(), 0);
    EXPECT_EQ(copy->getNbViews(), 0);
    EXPECT_EQ(copy->getTabRect(), tabs->getTabRect());
    EXPECT_TRUE(copy->addTab(new CView(CRect(0, 20, 300, 200)), "again"));
    // After one addTab, the copy has two subviews: the newly made strip and the shown view.
    EXPECT_EQ(copy->getNbViews(), 2);
    copy->forget();
    EXPECT_STREQ(tabs->getClassName(), "CTabView");
    // A tab button counts as an on/off button in type checks but reports its own class name.
    EXPECT_TRUE(button(tabs, 0)->isTypeOf("COnOffButton"));
    EXPECT_STREQ(button(tabs, 0)->getClassName(), "CTabButton");
}

TEST_F(TabTest, DraggingOverAnOffButtonShowsItsTab)
{
    CTabView* tabs = makeTabs(3);
    EmptyDrag drag;
    // Button 2 spans 120 to 180, so (125, 5) lies inside it. Dragging over its off button selects
    // tab 2.
    button(tabs, 2)->onDragEnter(&drag, CPoint(125, 5));
    EXPECT_EQ(tabs->getShownTabView(), views[2]);
    EXPECT_EQ(tabs->getCurrentSelectedTab(), 2);
    button(tabs, 2)->onDragEnter(&drag, CPoint(125, 5));
    EXPECT_EQ(tabs->getShownTabView(), views[2]) << "an on button stays as it is";
}
