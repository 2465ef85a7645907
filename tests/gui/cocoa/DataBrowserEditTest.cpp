// In-place editing of a data browser's cell on the headless native text field: text typed into
// the field and Return (or the focus moving elsewhere) end the edit with the cell's new text.

#include "NativeSupport.h"

#include "CDataBrowser.h"
#include "CTextEdit.h"

#include "TextField.h"

#include <gtest/gtest.h>

using namespace GUI;
using platform::headless::sendTextCommand;
using platform::headless::TextCommand;
using platform::headless::typeText;

namespace {

struct EditedTable : IDataBrowser {
    long getRowCount(CDataBrowser*) override { return 30; }
    long getColumnCount(CDataBrowser*) override { return 3; }
    long getColumnWidth(long, CDataBrowser*) override { return 60; }
    long getRowHeight(CDataBrowser*) override { return 20; }
    void drawCell(CDrawContext*, const CRect&, long, long, long, CDataBrowser*) override {}
    void setupTextEdit(long row, long column, CTextEdit* edit, CDataBrowser*) override
    {
        log.push_back("setup " + std::to_string(row) + "," + std::to_string(column));
        edit->setTag(77);
    }
    void cellTextChanged(long row, long column, const char* text, CDataBrowser* browser) override
    {
        log.push_back("text " + std::to_string(row) + "," + std::to_string(column) + " " + text);
        // The edit is gone by now.
        log.push_back("views " + std::to_string(browser->getNbViews()));
    }
    EventLog log;
};

class BrowserEditTest : public testing::Test {
protected:
    BrowserEditTest()
    {
        frame = new CFrame(CRect(0, 0, 300, 200), &place.host, nullptr);
        browser = new CDataBrowser(CRect(10, 10, 210, 190), frame, &table,
                                   CDataBrowser::kDrawHeader | CScrollView::kVerticalScrollbar);
        frame->addView(browser);
    }
    ~BrowserEditTest() override { frame->forget(); }

    // The text field being typed into: the window's first responder.
    platform::objc::Object* field() const { return place.window.firstResponder(); }

    HostPlace place;
    EditedTable table;
    CFrame* frame;
    CDataBrowser* browser;
};

} // namespace

TEST_F(BrowserEditTest, ReturnGivesTheCellItsTextAndLeavesNoEditBehind)
{
    browser->beginTextEdit(2, 1, "Tumba");
    ASSERT_EQ(browser->getNbViews(), 2) << "the rows and the edit";
    auto* edit = dynamic_cast<CTextEdit*>(browser->getView(1));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->getViewSize(), browser->getCellBounds(2, 1));
    EXPECT_EQ(frame->getFocusView(), edit);
    ASSERT_NE(field(), nullptr);

    typeText(field(), " 2");
    sendTextCommand(field(), TextCommand::insertNewline);
    EXPECT_EQ(table.log, (EventLog{"setup 2,1", "text 2,1 Tumba 2", "views 1"}));
    EXPECT_EQ(browser->getNbViews(), 1);
    EXPECT_EQ(frame->getFocusView(), nullptr);
}

TEST_F(BrowserEditTest, FocusMovingElsewhereEndsTheEditToo)
{
    // Row 20 lies below the window: the browser scrolls it into view first.
    browser->beginTextEdit(20, 0, "Conga");
    auto* edit = dynamic_cast<CTextEdit*>(browser->getView(1));
    ASSERT_NE(edit, nullptr);
    const CRect cell = edit->getViewSize();
    EXPECT_GE(cell.top, 0);
    EXPECT_LE(cell.bottom, browser->getScrollContainer()->getViewSize().height());

    typeText(field(), "s");
    frame->setFocusView(browser->getRowView());
    EXPECT_EQ(table.log, (EventLog{"setup 20,0", "text 20,0 Congas", "views 1"}));
    EXPECT_EQ(frame->getFocusView(), browser->getRowView());

    // An edit that is not the browser's own passes the message on.
    auto* stranger = new CTextEdit(CRect(220, 10, 290, 30), nullptr, 5, "other");
    frame->addView(stranger);
    EXPECT_EQ(browser->notify(stranger, kMsgLooseFocus), kMessageUnknown);
    EXPECT_TRUE(frame->isChild(stranger));
}
