// Option menus: their entries and current index, and the headless native menu they run, with
// answers queued as a user's choices. An answer is a path of native item indexes: a pull-down
// menu's first item is its hidden title, so its entries start at 1.

#include "NativeSupport.h"

#include "COptionMenu.h"
#include "NativeMenu.h"

#include "GenerateUniqueGUIClasses.h"
#include "Menu.h"
#include "Message.h"

#include <gtest/gtest.h>

using namespace GUI;
using platform::headless::popUpRuns;
using platform::headless::queueMenuAnswer;
using platform::headless::queueMenuDismissal;

namespace {

// Notes the menu and its value for each change.
struct MenuListener : CControlListener {
    // Each call records the control together with its value at that moment, so tests can check the
    // order, the source and the number of notifications.
    void valueChanged(CControl* control) override { told.push_back({control, control->getValue()}); }
    std::vector<std::pair<CControl*, float>> told;
};

class MenuTest : public testing::Test {
protected:
    MenuTest()
    {
        // Pop-up runs are recorded in the headless layer's global state, so each test clears them
        // before it builds its menu.
        platform::headless::clearPopUpRuns();
        frame = new CFrame(CRect(0, 0, 300, 200), &place.host, nullptr);
        // The menu covers (20, 30) to (120, 50), which contains the point (30, 40) that click
        // uses; 11 is the menu's tag.
        menu = new COptionMenu(CRect(20, 30, 120, 50), &listener, 11);
        frame->addView(menu);
    }
    ~MenuTest() override { frame->forget(); }

    CMouseEventResult click(long buttons = kButtonLeft)
    {
        CPoint p(30, 40);
        // onMouseDown is called directly, and whatever answer or dismissal is queued in advance
        // decides what the headless native menu returns.
        return menu->onMouseDown(p, buttons);
    }

    // Entries "Outer" and "More", a submenu of "Inner 0" and "Inner 1"; the submenu, which the
    // menu holds.
    COptionMenu* addOuterAndSubmenu()
    {
        auto* sub = new COptionMenu(CRect(0, 0, 10, 10), nullptr, 0);
        sub->addEntry("Inner 0");
        sub->addEntry("Inner 1");
        menu->addEntry("Outer");
        menu->addEntry(sub, "More");
        // The test's own reference is dropped once the submenu is added, so the pointer returned
        // stays usable only while the menu holds the submenu.
        sub->forget();
        return sub;
    }

    HostPlace place;
    MenuListener listener;
    CFrame* frame;
    COptionMenu* menu;
};

} // namespace

TEST_F(MenuTest, CurrentIndexCountsOrSkipsSeparators)
{
    menu->addEntry("A");
    EXPECT_TRUE(menu->addEntry("-")->isSeparator());
    menu->addEntry("B");
    EXPECT_EQ(menu->getNbEntries(), 3);
    // Index 1, with separators skipped, is "B", which is index 2 when separators are counted.
    EXPECT_TRUE(menu->setCurrent(1, false));
    EXPECT_EQ(menu->getCurrentIndex(true), 2);
    EXPECT_EQ(menu->getCurrentIndex(false), 1);
    // Every one of these is refused: index 1 counted is the separator, 5 and 3 lie past the end,
    // -1 is negative, and 2 skipped lies past "B". The current index stays 2.
    for (auto [index, count] : {std::pair{1L, true}, std::pair{5L, false}, std::pair{3L, true}, std::pair{-1L, false},
                                std::pair{2L, false}}) {
        SCOPED_TRACE(testing::Message() << index << (count ? " counting" : " skipping"));
        EXPECT_FALSE(menu->setCurrent(index, count));
        EXPECT_EQ(menu->getCurrentIndex(true), 2);
    }
    menu->setValue(5.0f);
    // A value past the last index makes getValue read 0, while 2.7 within the range is kept
    // unchanged and selects entry 2 as current.
    EXPECT_EQ(menu->getValue(), 0.0f);
    menu->setValue(2.7f);
    EXPECT_FLOAT_EQ(menu->getValue(), 2.7f);
    EXPECT_EQ(menu->getCurrent(), menu->getEntry(2));
    // Position 99 lies past the end, so "Z" is appended at index 3.
    menu->addEntry(new CMenuItem("Z"), 99);   // past the end: appended
    EXPECT_STREQ(menu->getEntry(3)->getTitle(), "Z");
    menu->setPrefixNumbers(5);
    // A request for 5 prefix digits is refused, and the count reads 0 afterwards.
    EXPECT_EQ(menu->getPrefixNumbers(), 0);
}

TEST_F(MenuTest, MultipleCheckTogglesTheChosenEntry)
{
    menu->setStyle(kMultipleCheckStyle);
    for (const char* t : {"A", "B", "C"})
        menu->addEntry(t);
    // The answer path {2} refers to native items: item 0 is the pull-down's hidden title, so item
    // 2 is "B", entry 1.
    queueMenuAnswer({2});
    click();
    EXPECT_TRUE(menu->isCheckEntry(1));
    queueMenuAnswer({2});
    // Choosing the same entry again clears its check.
    click();
    EXPECT_FALSE(menu->isCheckEntry(1));
    ASSERT_EQ(listener.told.size(), 2u);
    EXPECT_EQ(listener.told[0].first, menu);
    // The first notification carries the chosen entry's index, 1, as its value.
    EXPECT_EQ(listener.told[0].second, 1.0f);
}

TEST_F(MenuTest, NativeMenuShowsPrefixesChecksAndTheOpeningEntry)
{
    for (int i = 1; i <= 5; ++i)
        menu->addEntry(("Entry " + std::to_string(i)).c_str());
    // The byte \xFF is not valid UTF-8, and further down this entry's native title shows U+FFFD in
    // its place.
    menu->addEntry("Bad \xFF title");
    menu->setPrefixNumbers(3);
    // Value 2 makes entry 2 current: the pop-up style selects it (selectedItem 2), while the
    // pull-down styles report -1.
    menu->setValue(2.0f);
    struct Case {
        const char* name;
        long style;
        bool pullsDown;
        long selected;
        std::vector<int> checked;   // states of the items, in menu order
    };
    // In check style the current entry is marked, at native item 3 (the hidden title plus index
    // 2); combined with multiple check, only checked entries are marked, and none are checked
    // here.
    const Case cases[] = {{"pull-down", 0, true, -1, {0, 0, 0, 0, 0, 0, 0}},
                          {"pop-up", kPopupStyle, false, 2, {0, 0, 0, 0, 0, 0}},
                          {"check", kCheckStyle, true, -1, {0, 0, 0, 1, 0, 0, 0}},
                          {"check with multiple check", kCheckStyle | kMultipleCheckStyle, true, -1, {0, 0, 0, 0, 0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menu->setStyle(c.style);
        queueMenuDismissal();
        click();
        const platform::headless::PopUpRun& run = popUpRuns().back();
        EXPECT_EQ(run.cell.pullsDown, c.pullsDown);
        EXPECT_EQ(run.cell.selectedItem, c.selected);
        // The cell takes the menu's rectangle: x 20 and height 50 - 30 = 20.
        EXPECT_DOUBLE_EQ(run.cell.rect.x, 20);
        EXPECT_DOUBLE_EQ(run.cell.rect.height, 20);
        const std::size_t first = c.pullsDown ? 1 : 0;   // the hidden title item
        ASSERT_EQ(run.items.size(), 6 + first);
        if (c.pullsDown) {
            EXPECT_EQ(run.items[0].title, "");
        }
        EXPECT_EQ(run.items[first + 4].title, "05 Entry 5");
        EXPECT_EQ(run.items[first + 5].title, "06 Bad \xEF\xBF\xBD title");
        std::vector<int> states;
        for (const auto& item : run.items)
            states.push_back(item.state);
        EXPECT_EQ(states, c.checked);
    }
    // Each run was dismissed, so no notification was sent.
    EXPECT_TRUE(listener.told.empty());
}

TEST_F(MenuTest, SubmenuChoiceTellsTheSubmenuAndItsIndex)
{
    COptionMenu* sub = addOuterAndSubmenu();
    // Native item 2 is "More", after the hidden title and "Outer". The submenu's item 1 is "Inner
    // 1", because a submenu has no hidden title item, and this matches the value 1.0 below.
    queueMenuAnswer({2, 1});
    click();
    ASSERT_EQ(listener.told.size(), 1u);
    EXPECT_EQ(listener.told[0].first, sub);
    EXPECT_EQ(listener.told[0].second, 1.0f);
    long index = 0;
    EXPECT_EQ(menu->getLastItemMenu(index), sub);
    EXPECT_EQ(index, 1);
    // Making a choice leaves the frame with no focus view.
    EXPECT_EQ(frame->getFocusView(), nullptr);
}

// The menu class answers its eight messages; a choice in a submenu reaches the root menu
// through its setters, and the getters read what a menu holds.
TEST_F(MenuTest, TheMenuClassKeepsTheChoiceInTheRootMenusRecord)
{
    using platform::objc::Object;
    using platform::objc::send;
    platform::objc::RuntimeClass* menuClass = gGenerateUniqueGUIClasses.menuClass();
    ASSERT_NE(menuClass, nullptr);
    for (const char* selector : {"initWithOptionMenu:", "dealloc", "validateMenuItem:", "menuItemSelected:",
                                 "optionMenu", "selectedMenu", "selectedItem", "setSelectedMenu:",
                                 "setSelectedItem:"})
        ASSERT_TRUE(menuClass->respondsTo(selector)) << selector;

    COptionMenu* sub = addOuterAndSubmenu();
    // The native menu built straight from menu has no hidden title item, so its item 1 is "More"
    // and holds the submenu's native object.
    Object* root = send<Object*(COptionMenu*)>(menuClass->createInstance(), "initWithOptionMenu:", menu);
    ASSERT_NE(root, nullptr);
    Object* inner = platform::headless::menuItems(root).at(1).submenu;
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(send<COptionMenu*()>(root, "optionMenu"), menu);
    EXPECT_EQ(send<COptionMenu*()>(inner, "optionMenu"), sub);
    EXPECT_EQ(send<COptionMenu*()>(root, "selectedMenu"), nullptr);
    EXPECT_EQ(send<std::int64_t()>(root, "selectedItem"), 0);

    const platform::headless::MenuItem chosen = platform::headless::menuItems(inner).at(1);
    // The choice is sent to the submenu's native object, yet it is recorded in the root's record,
    // as the checks that follow show.
    send<void(const platform::headless::MenuItem*)>(inner, "menuItemSelected:", &chosen);
    EXPECT_EQ(send<COptionMenu*()>(root, "selectedMenu"), sub);
    EXPECT_EQ(send<std::int64_t()>(root, "selectedItem"), 1);
    EXPECT_EQ(send<COptionMenu*()>(inner, "selectedMenu"), nullptr) << "kept in the root menu only";
    // release balances the reference taken by createInstance.
    root->release();
}

TEST_F(MenuTest, DismissalDisabledEntriesAndOtherButtonsChooseNothing)
{
    menu->addEntry("A");
    // Position -1 appends the entry, and the last argument sets its flags.
    menu->addEntry("Off", -1, CMenuItem::kDisabled);
    menu->addEntry("Heading", -1, CMenuItem::kTitle);
    COptionMenu* used = menu;
    queueMenuDismissal();
    // A dismissed context menu returns 0 and sets the out pointer to null.
    EXPECT_EQ(showNSContextMenu(menu, &used), 0);
    EXPECT_EQ(used, nullptr);
    // Answers that land on a disabled entry, on a title entry or on the hidden title item all
    // choose nothing.
    for (long index : {2L, 3L, 0L}) {   // disabled, title, the hidden title item
        queueMenuAnswer({index});
        click();
    }
    click();   // no answer queued: dismissed
    EXPECT_TRUE(listener.told.empty());
    const std::size_t runs = popUpRuns().size();
    // The middle button is not handled, and no native menu runs for it.
    EXPECT_EQ(click(kButtonMiddle), kMouseNotHandled);
    EXPECT_EQ(popUpRuns().size(), runs);
    long index = 0;
    EXPECT_EQ(menu->getLastItemMenu(index), nullptr);
    // When nothing has been chosen, getLastItemMenu gives null and sets the index to -1.
    EXPECT_EQ(index, -1);
}
