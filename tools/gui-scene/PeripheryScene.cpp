// The toolkit's larger views, labelled: a framed scroll view with a vertical bar at 0.5 over ten
// numbered colour bands; a data browser of 3 columns and 8 rows with a header, both grid lines
// and row 2 selected; a tab view with three centred top tabs showing tab 1.
//
// The places below are also in tests/gui/scenes/check_scene.py.

#include "SceneBitmaps.h"
#include "SceneHost.h"
#include "SceneViews.h"
#include "Scenes.h"

#include "CBitmap.h"
#include "CDataBrowser.h"
#include "CDrawContext.h"
#include "CFontDesc.h"
#include "CFrame.h"
#include "CScrollView.h"
#include "CTabView.h"

#include <string>

namespace scene {

namespace {

using namespace GUI;

constexpr long kBands = 10;
constexpr long kBandHeight = 40;

// Band i: red 20 i, green 200 - 10 i, blue 120.
CColor bandColour(long i)
{
    return CColor{std::uint8_t(20 * i), std::uint8_t(200 - 10 * i), 120, 255};
}

// Every pixel of r (a filled rectangle leaves out its last column and row).
void fill(CDrawContext* context, const CRect& r, CColor colour)
{
    context->setLineWidth(1);
    context->setFillColor(colour);
    context->drawRect(CRect(r.left, r.top, r.right + 1, r.bottom + 1), kDrawFilled);
}

// Three columns of 60, eight rows of 20, grid lines of 1 in dark grey; cells white, the
// selected row light blue, titles grey.
class Table : public CBaseObject, public IDataBrowser {
public:
    long getRowCount(CDataBrowser*) override { return 8; }
    long getColumnCount(CDataBrowser*) override { return 3; }
    long getColumnWidth(long, CDataBrowser*) override { return 60; }
    long getRowHeight(CDataBrowser*) override { return 20; }
    void getGridLine(long& width, CColor& color, CDataBrowser*) override
    {
        width = 1;
        color = CColor{70, 70, 70, 255};
    }
    void drawHeaderCell(CDrawContext* context, const CRect& size, long column, long, CDataBrowser*) override
    {
        fill(context, size, CColor{190, 190, 190, 255});
        context->setFont(kNormalFontSmaller);
        context->setFontColor(kBlackCColor);
        context->drawStringUTF8(("Col " + std::to_string(column)).c_str(), size, kCenterText);
    }
    void drawCell(CDrawContext* context, const CRect& size, long row, long column, long flags,
                  CDataBrowser*) override
    {
        const bool selected = flags & kRowSelected;
        fill(context, size, selected ? CColor{150, 190, 250, 255} : kWhiteCColor);
        context->setFont(kNormalFontSmaller);
        context->setFontColor(kBlackCColor);
        context->drawStringUTF8((std::to_string(row) + "," + std::to_string(column)).c_str(), size, kCenterText);
    }
};

void buildPeriphery(CFrame* frame)
{
    frame->setBackgroundColor(CColor{230, 230, 230, 255});

    auto* scroll = new CScrollView(CRect(20, 40, 180, 240), CRect(0, 0, 143, kBands * kBandHeight), frame,
                                   CScrollView::kVerticalScrollbar, 16);
    scroll->setBackgroundColor(kWhiteCColor);
    for (long i = 0; i < kBands; ++i)
        scroll->addView(new LabelBox(CRect(0, i * kBandHeight, 143, (i + 1) * kBandHeight), bandColour(i),
                                     "band " + std::to_string(i)));
    placeWithCaption(frame, scroll, "scroll view, bar at 0.5", 180);
    scroll->getVerticalScrollbar()->setValue(0.5f);
    scroll->valueChanged(scroll->getVerticalScrollbar());

    auto* table = new Table;
    auto* browser = new CDataBrowser(CRect(200, 40, 390, 240), frame, table,
                                     CDataBrowser::kDrawHeader | CDataBrowser::kDrawRowLines |
                                         CDataBrowser::kDrawColumnLines);
    table->forget();   // the browser holds it
    placeWithCaption(frame, browser, "data browser, row 2 selected", 180);
    browser->setSelectedRow(2);

    CBitmap* buttons = stripBitmap(50, 20, 2);
    auto* tabs = new CTabView(CRect(420, 40, 620, 240), frame, buttons, nullptr, CTabView::kPositionTop);
    buttons->forget();
    tabs->setTransparency(true);   // the frame shows beside the buttons
    CRect content;
    tabs->getTabViewSize(content);
    const CColor tabColours[] = {{240, 200, 80, 255}, {90, 200, 220, 255}, {220, 120, 200, 255}};
    for (long i = 0; i < 3; ++i)
        tabs->addTab(new LabelBox(content, tabColours[i], "Tab " + std::to_string(i) + " content"),
                     ("Tab " + std::to_string(i)).c_str());
    tabs->alignTabs(CTabView::kAlignCenter);
    tabs->selectTab(1);
    placeWithCaption(frame, tabs, "tab view, tab 1 shown", 180);
}

void actPeriphery(SceneHost& host)
{
    host.idleFor(100);
}

} // namespace

const Scene peripheryScene{"periphery", CRect(0, 0, 640, 260), &buildPeriphery, &actPeriphery};

} // namespace scene
