// Option menus popped up through the stand-in's Menu Manager: prefix numbers, check marks, the
// place and item under the mouse, and choices in submenus reaching the listener.

#include "CBitmap.h"
#include "CFrame.h"
#include "COptionMenu.h"

#include "CarbonTest.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace GUI;

// Records every control that reports a change, in order, so tests can check which menu reported
// and how often.
struct Listener : CControlListener {
    void valueChanged(CControl* control) override { changed.push_back(control); }
    std::vector<CControl*> changed;
};

// Splits the recorded pop-up into lines: the first is the head with the place and the item under
// the mouse, followed by one line per item.
std::vector<std::string> lines(const char* text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

class CarbonMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        CarbonResetRecords();
        window = CarbonNewWindow(kWindowCompositingAttribute, 100, 50, 300, 200, "test");
        // The frame fills the window's content, so the menu's frame coordinates plus the content
        // origin (100, 50) are its global place.
        frame = new CFrame(CRect(0, 0, 300, 200), window, nullptr);
        menu = new COptionMenu(CRect(20, 30, 120, 50), &listener, 7);
        frame->addView(menu);
    }
    void TearDown() override
    {
        frame->forget();
        CarbonDisposeWindow(window);
        CarbonResetRecords();
    }
    WindowRef window = nullptr;
    CFrame* frame = nullptr;
    COptionMenu* menu = nullptr;
    Listener listener;
};

TEST_F(CarbonMenus, PrefixNumbersCountSeparatorsToo)
{
    const char* titles[] = {"A", "B", "C", "D", "-", "E", "F", "G", "H", "I"};
    for (const char* title : titles)
        menu->addEntry(title);
    // With 3, the numbers take two digits, 01 to 10. The separator uses number 05 but shows none,
    // so E is 06.
    menu->setPrefixNumbers(3);
    menu->takeFocus();
    ASSERT_EQ(1, CarbonPopUpCount());
    const std::vector<std::string> shown = lines(CarbonLastPopUp());
    // Eleven lines: the head plus one per entry. The head's "100 120" is the menu's bottom (50)
    // plus 50, then its left (20) plus 100.
    ASSERT_EQ(11u, shown.size());
    // Below the menu's bottom left, in global coordinates; item 1 under the mouse.
    EXPECT_EQ("100 120 1", shown[0]);
    EXPECT_EQ("01 A|attrs=100|mark=0|cmd=-|mods=0|icon=0", shown[1]);
    EXPECT_EQ("|attrs=40|mark=0|cmd=-|mods=0|icon=0", shown[5]);
    EXPECT_EQ("06 E|attrs=100|mark=0|cmd=-|mods=0|icon=0", shown[6]);
    EXPECT_EQ("10 I|attrs=100|mark=0|cmd=-|mods=0|icon=0", shown[10]);
    EXPECT_EQ(-1, menu->getLastResult());   // dismissed
    EXPECT_TRUE(listener.changed.empty());
    EXPECT_EQ(0, CarbonMenuListCount());    // disposed again

    for (long mode : {0L, 2L, 4L}) {
        menu->setPrefixNumbers(mode);
        menu->takeFocus();
        const std::string expected = mode == 0 ? "A|" : mode == 2 ? "1 A|" : "001 A|";
        // rfind(expected, 0) returns 0 only when the line starts with expected. Mode 0 gives no
        // number, 2 gives "1 ", and 4 gives "001".
        EXPECT_EQ(0u, lines(CarbonLastPopUp())[1].rfind(expected, 0)) << mode;
    }
}

TEST_F(CarbonMenus, CheckMarksFollowTheStyle)
{
    for (const char* title : {"One", "Two", "Three"})
        menu->addEntry(title);
    menu->checkEntry(0, true);
    // Entry 0 carries its own check and the value selects entry 2, so the styles can be told apart
    // by which entry is marked.
    menu->setValue(2);
    struct Row {
        long style;
        std::vector<int> marks;
        std::string head;
    };
    const std::vector<Row> rows = {
        {0, {0, 0, 0}, "100 120 1"},
        {kMultipleCheckStyle, {1, 0, 0}, "100 120 1"},
        {kCheckStyle, {0, 0, 1}, "100 120 1"},
        {kCheckStyle | kMultipleCheckStyle, {1, 0, 0}, "100 120 1"},
        {kPopupStyle, {0, 0, 0}, "80 120 3"},   // top left, the current entry under the mouse
    };
    for (const Row& row : rows) {
        menu->setStyle(row.style);
        menu->takeFocus();
        const std::vector<std::string> shown = lines(CarbonLastPopUp());
        ASSERT_EQ(4u, shown.size());
        EXPECT_EQ(row.head, shown[0]) << row.style;
        for (int i = 0; i < 3; ++i)
            EXPECT_NE(std::string::npos, shown[std::size_t(i) + 1].find("mark=" + std::to_string(row.marks[std::size_t(i)])))
                << row.style << " " << i;
    }
}

// An entry's icon bitmap is attached to its item as a Quartz image, submenu items included.
TEST_F(CarbonMenus, IconsAreAttachedToTheirItems)
{
    CBitmap* icon = new CBitmap(*frame, 8, 8);
    auto* submenu = new COptionMenu(CRect(0, 0, 10, 10), &listener, 8);
    submenu->addEntry("Inner");
    menu->addEntry("Plain");
    menu->addEntry(new CMenuItem("Pictured", 0, nullptr, 0, icon));
    menu->addEntry(new CMenuItem("More", submenu, icon));
    submenu->forget();
    icon->forget();   // the items hold it
    menu->takeFocus();
    const std::vector<std::string> shown = lines(CarbonLastPopUp());
    ASSERT_EQ(5u, shown.size());
    EXPECT_EQ("Plain|attrs=100|mark=0|cmd=-|mods=0|icon=0", shown[1]);
    EXPECT_EQ("Pictured|attrs=100|mark=0|cmd=-|mods=0|icon=1", shown[2]);
    EXPECT_EQ("More|attrs=100|mark=0|cmd=-|mods=0|icon=1", shown[3]);
    // Submenu items follow their parent's line, indented by two spaces.
    EXPECT_EQ("  Inner|attrs=100|mark=0|cmd=-|mods=0|icon=0", shown[4]);
}

TEST_F(CarbonMenus, AChoiceInASubmenuReachesTheListenerWithTheSubmenu)
{
    auto* submenu = new COptionMenu(CRect(0, 0, 10, 10), &listener, 8);
    submenu->addEntry("Inner 1");
    submenu->addEntry("Inner 2");
    menu->addEntry("Top");
    menu->addEntry(submenu, "More");
    submenu->forget();   // the entry holds it
    menu->addEntry("Last");

    // The path is 1-based: item 2 of the top menu ("More"), then item 2 of the submenu ("Inner
    // 2"). So the submenu reports the change with value 1, and the top menu's last result is its
    // index 1.
    const int16_t path[] = {2, 2};
    CarbonQueueMenuChoice(path, 2);
    menu->takeFocus();
    ASSERT_EQ(1u, listener.changed.size());
    EXPECT_EQ(menu->getSubMenu(1), listener.changed[0]);
    EXPECT_EQ(1.0f, menu->getSubMenu(1)->getValue());
    EXPECT_EQ(1, menu->getLastResult());
    long index = -1;
    EXPECT_EQ(menu->getSubMenu(1), menu->getLastItemMenu(index));
    const std::vector<std::string> shown = lines(CarbonLastPopUp());
    ASSERT_EQ(6u, shown.size());
    EXPECT_EQ("  Inner 2|attrs=100|mark=0|cmd=-|mods=0|icon=0", shown[4]);
    // Item 3 of the top menu is "Last", whose index 2 becomes the top menu's value. The top menu
    // itself is reported, and all the menus made for the pop-up are disposed again.
    const int16_t top[] = {3};
    CarbonQueueMenuChoice(top, 1);
    menu->takeFocus();
    ASSERT_EQ(2u, listener.changed.size());
    EXPECT_EQ(menu, listener.changed[1]);
    EXPECT_EQ(2.0f, menu->getValue());
    EXPECT_EQ(0, CarbonMenuListCount());
}

} // namespace
