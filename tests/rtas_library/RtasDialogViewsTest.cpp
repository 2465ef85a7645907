// Dialog views built from generated 'DLOG' and 'DITL' resources: items of each kind, disabled
// items, the picture cache, icons.

#include "CControlEditors.h"
#include "CItemListView.h"
#include "CViewPopupControlEditor.h"
#include "CarbonTest.h"
#include "CPluginControl_Discrete.h"
#include "LibHelpers.h"
#include "Process.h"
#include "CResourceViews.h"
#include "CStaticTextView.h"
#include "DAEError.h"
#include "DialogItem.h"
#include "EffectProcess.h"
#include "FourCharCode.h"
#include "QuickDrawTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

class RtasDialogViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = QDNewOffscreenPort(320, 240);
        resources = MacCoreNewResourceMap();
        MacCoreResetInput();
    }
    void TearDown() override
    {
        MacCoreResetInput();
        CloseResFile(resources);
        QDDisposeOffscreenPort(port);
    }
    void add(const char* type, int16_t id, const std::vector<uint8_t>& bytes)
    {
        ASSERT_TRUE(MacCoreAddResource(resources, FourCharCode(*reinterpret_cast<const char(*)[5]>(type)), id, "",
                                       bytes.data(), Size(bytes.size())));
    }
    void addDialog(int16_t id, int16_t itemList, int16_t width, int16_t height,
                   const std::vector<SDialogItem>& items)
    {
        add("DLOG", id, WriteDialogTemplate({{50, 60, int16_t(50 + height), int16_t(60 + width)}, 0, true, false, 0,
                                             itemList, "Test"}));
        add("DITL", itemList, WriteDialogItemList(items));
    }
    static SDialogItem text(uint8_t type, Rect rect, const std::string& data)
    {
        return MakeDialogItem(type, rect, data.data(), data.size());
    }
    static SDialogItem word(uint8_t type, Rect rect, int16_t value)
    {
        const uint8_t bytes[2] = {uint8_t(uint16_t(value) >> 8), uint8_t(value)};
        return MakeDialogItem(type, rect, bytes, 2);
    }
    // A PNG of a plain colour, as a 'PICT' holds it here.
    std::vector<uint8_t> png(int16_t width, int16_t height, RGBColor color)
    {
        CGrafPtr picture = QDNewOffscreenPort(width, height);
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPort(picture);
        RGBForeColor(&color);
        const Rect all{0, 0, height, width};
        PaintRect(&all);
        SetPort(saved);
        const std::string path = ::testing::TempDir() + "rtas-dialog-pict.png";
        EXPECT_EQ(QDWritePortPng(picture, path.c_str()), 0);
        QDDisposeOffscreenPort(picture);
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::remove(path.c_str());
        return bytes;
    }

    CGrafPtr port = nullptr;
    int16_t resources = 0;
};

TEST_F(RtasDialogViews, AMissingTemplateGivesMinus7053AndBuildsNothing)
{
    CDialogView dialog;
    dialog.SetDialogID(5);
    try {
        dialog.Open();
        ADD_FAILURE() << "opened";
    } catch (const CDAEError& error) {
        EXPECT_EQ(error.code, -7053);
    }
    EXPECT_EQ(dialog.GetFirstSubView(), nullptr);
}

TEST_F(RtasDialogViews, AnItemListCutInsideAnItemBuildsNothing)
{
    const std::vector<uint8_t> whole = WriteDialogItemList(
        {text(kStaticTextDialogItem, {0, 0, 20, 100}, "first"), text(kStaticTextDialogItem, {30, 0, 50, 100}, "second")});
    add("DLOG", 1, WriteDialogTemplate({{0, 0, 100, 200}, 0, true, false, 0, 128, ""}));
    add("DITL", 128, std::vector<uint8_t>(whole.begin(), whole.end() - 4));   // inside the second text
    CDialogView dialog;
    try {
        dialog.Open();
        ADD_FAILURE() << "opened";
    } catch (const CDAEError& error) {
        EXPECT_EQ(error.code, -7400);
    }
    EXPECT_EQ(dialog.GetFirstSubView(), nullptr);
}

// An item that builds the list or dialog it stands in, directly or through another list, would
// build without end (a stack overflow that takes the host down); the build is refused instead.
TEST_F(RtasDialogViews, AListOrDialogThatHoldsItselfIsRefused)
{
    add("DITL", 400, WriteDialogItemList({text(kStaticTextDialogItem, {0, 0, 50, 100}, "!ItemList[('il01') (400)]")}));
    add("DITL", 401, WriteDialogItemList({text(kStaticTextDialogItem, {0, 0, 50, 100}, "!ItemList[('il02') (402)]")}));
    add("DITL", 402, WriteDialogItemList({text(kStaticTextDialogItem, {10, 0, 40, 100}, "!ItemList[('il03') (401)]")}));
    addDialog(410, 411, 200, 100, {text(kStaticTextDialogItem, {0, 0, 20, 100}, "!ViewPopup[('vp01') ('Mode') (410)]")});
    addDialog(420, 421, 200, 100, {text(kStaticTextDialogItem, {0, 0, 50, 100}, "!ItemList[('il04') (422)]")});
    add("DITL", 422, WriteDialogItemList({text(kStaticTextDialogItem, {0, 0, 20, 100}, "!ViewPopup[('vp02') ('Mode') (420)]")}));
    struct Case {
        const char* what;
        int16_t itemList;   // -1: the dialog
        int16_t dialog;
    };
    const Case cases[] = {{"a list holding itself", 400, 0},
                          {"two lists holding each other", 401, 0},
                          {"a dialog popping up itself", -1, 410},
                          {"a dialog popping up itself from a list inside it", -1, 420}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CItemListView> view;
        if (c.itemList != -1) {
            view = std::make_unique<CItemListView>();
            view->SetItemListID(c.itemList);
        } else {
            auto dialog = std::make_unique<CDialogView>();
            dialog->SetDialogID(c.dialog);
            view = std::move(dialog);
        }
        try {
            view->Open();
            ADD_FAILURE() << "opened";
        } catch (const CDAEError& error) {
            EXPECT_EQ(error.code, -7400);
        }
    }
    // A list that names another list twice, side by side, builds both: only a list inside itself
    // is refused.
    add("DITL", 430, WriteDialogItemList({text(kStaticTextDialogItem, {0, 0, 50, 100}, "!ItemList[('il05') (431)]"),
                                          text(kStaticTextDialogItem, {60, 0, 110, 100}, "!ItemList[('il06') (431)]")}));
    add("DITL", 431, WriteDialogItemList({text(kStaticTextDialogItem, {0, 0, 20, 100}, "inner")}));
    CItemListView list;
    list.SetRect({0, 0, 200, 200});
    list.SetItemListID(430);
    list.Open();
    auto* inner = dynamic_cast<CItemListView*>(list.FindSubViewByID(FourCharCode("il06")));
    ASSERT_NE(inner, nullptr);
    auto* text = dynamic_cast<CStaticTextView*>(inner->GetFirstSubView());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), "inner");
}

// Crafted resources that name no list twice in a row still build without bound: a chain of
// distinct nested lists or pop-ups runs the stack out, a list naming the next one twice at every
// level makes 2^n views. A build nested deeper than kMaxNesting, or making more than kMaxViews
// views, is refused like a cycle; one just inside both bounds builds.
TEST_F(RtasDialogViews, ABuildTooDeepOrTooLargeIsRefused)
{
    enum Shape { kListChain, kPopupChain, kDoubling };
    struct Case {
        const char* what;
        Shape shape;
        int levels;   // the lists (or dialogs) nested, the outermost included
        bool refused;
    };
    const int depth = CItemListView::kMaxNesting;
    const Case cases[] = {{"a chain of lists as deep as allowed", kListChain, depth, false},
                          {"a chain of lists one deeper", kListChain, depth + 1, true},
                          {"a chain of pop-ups as deep as allowed", kPopupChain, depth, false},
                          {"a chain of pop-ups one deeper", kPopupChain, depth + 1, true},
                          {"lists doubling 11 times: 6142 views", kDoubling, 12, false},
                          {"lists doubling 12 times: 12286 views", kDoubling, 13, true}};
    int16_t base = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Level k is item list base + k (inside dialog base + k for pop-ups); the last level
        // holds one plain text.
        for (int k = 0; k < c.levels; ++k) {
            const int16_t list = int16_t(base + k);
            const std::string next = std::to_string(list + 1);
            std::vector<SDialogItem> items;
            if (k == c.levels - 1)
                items = {text(kStaticTextDialogItem, {0, 0, 20, 100}, "last")};
            else if (c.shape == kListChain)
                items = {text(kStaticTextDialogItem, {0, 0, 50, 100}, "!ItemList[('list') (" + next + ")]")};
            else if (c.shape == kPopupChain)
                items = {text(kStaticTextDialogItem, {0, 0, 20, 100}, "!ViewPopup[('popu') ('Mode') (" + next + ")]")};
            else
                items = {text(kStaticTextDialogItem, {0, 0, 50, 100}, "!ItemList[('lst1') (" + next + ")]"),
                         text(kStaticTextDialogItem, {50, 0, 100, 100}, "!ItemList[('lst2') (" + next + ")]")};
            if (c.shape == kPopupChain)
                addDialog(list, list, 200, 100, items);
            else
                add("DITL", list, WriteDialogItemList(items));
        }
        std::unique_ptr<CItemListView> view;
        if (c.shape == kPopupChain) {
            auto dialog = std::make_unique<CDialogView>();
            dialog->SetDialogID(base);
            view = std::move(dialog);
        } else {
            view = std::make_unique<CItemListView>();
            view->SetItemListID(base);
        }
        view->SetRect({0, 0, 200, 200});
        try {
            view->Open();
            EXPECT_FALSE(c.refused) << "opened";
            EXPECT_NE(view->GetFirstSubView(), nullptr);
        } catch (const CDAEError& error) {
            EXPECT_TRUE(c.refused) << "refused";
            EXPECT_EQ(error.code, -7400);
        }
        base = int16_t(base + c.levels + 1);
    }
    // A build refused for its size leaves the next one its full count.
    add("DITL", base, WriteDialogItemList({text(kStaticTextDialogItem, {0, 0, 20, 100}, "alone")}));
    CItemListView alone;
    alone.SetItemListID(base);
    alone.Open();
    EXPECT_NE(alone.GetFirstSubView(), nullptr);
}

// A described static text takes its text from its description's string only: the item's text
// is the description itself, which never shows.
TEST_F(RtasDialogViews, ADescribedStaticTextWithoutAStringShowsNothing)
{
    addDialog(1, 128, 200, 60,
              {text(kStaticTextDialogItem, {10, 10, 30, 190}, "!StaticText[('lbl1') (center)]"),
               text(kStaticTextDialogItem, {30, 10, 50, 190}, "!StaticText[('lbl2') (\"Shown\" center)]")});
    CDialogView dialog;
    dialog.Open();
    auto* empty = dynamic_cast<CStaticTextView*>(dialog.FindSubViewByID(FourCharCode("lbl1")));
    auto* shown = dynamic_cast<CStaticTextView*>(dialog.FindSubViewByID(FourCharCode("lbl2")));
    ASSERT_TRUE(empty && shown);
    EXPECT_EQ(empty->GetText(), "");
    EXPECT_EQ(shown->GetText(), "Shown");
    dialog.SetPort(port);
    dialog.Update(nullptr);
    const uint32_t background = QDPortPixel(port, 5, 5);
    int drawnEmpty = 0, drawnShown = 0;
    for (int16_t v = 10; v < 30; ++v)
        for (int16_t h = 10; h < 190; ++h) {
            drawnEmpty += QDPortPixel(port, h, v) != background;
            drawnShown += QDPortPixel(port, h, int16_t(v + 20)) != background;
        }
    EXPECT_EQ(drawnEmpty, 0);
    EXPECT_GT(drawnShown, 0);
    dialog.SetPort(nullptr);
}

TEST_F(RtasDialogViews, ItemsBecomeTheirViewsMovedByTheListsTopLeft)
{
    add("PICT", 300, png(4, 4, {0xFFFF, 0, 0}));
    add("ICON", 128, std::vector<uint8_t>(128, 0xFF));
    add("DITL", 200,
        WriteDialogItemList({
            text(kStaticTextDialogItem, {0, 0, 20, 60}, "!Picture[('pic1') (normal 300)]"),   // a description
            text(kStaticTextDialogItem, {30, 0, 50, 60}, "!Picture[('pic2') (left 300)]"),    // an invalid one
            text(kStaticTextDialogItem, {60, 0, 80, 60}, "plain words"),
            text(kControlDialogItem | kButtonControlItem, {0, 100, 20, 160}, "OK"),
            text(kControlDialogItem | kCheckBoxControlItem, {30, 100, 50, 160}, "Loud"),
            text(kControlDialogItem | kRadioButtonControlItem, {60, 100, 80, 160}, "One"),
            word(kIconDialogItem, {0, 200, 32, 232}, 128),
            word(kPictureDialogItem, {40, 200, 60, 220}, 300),
            MakeDialogItem(kUserDialogItem | kDisabledDialogItem, {90, 0, 100, 10}, nullptr, 0),
        }));
    CItemListView list;
    list.SetRect({30, 40, 200, 300});
    list.SetItemListID(200);
    list.Open();

    struct Expected {
        const std::type_info* type;
        Rect rect;
        bool enabled;
    };
    const Expected expected[] = {
        {&typeid(CPictureView), {30, 40, 50, 100}, true},     {&typeid(CStaticTextView), {60, 40, 80, 100}, true},
        {&typeid(CStaticTextView), {90, 40, 110, 100}, true}, {&typeid(CButtonView), {30, 140, 50, 200}, true},
        {&typeid(CCheckBoxView), {60, 140, 80, 200}, true},   {&typeid(CRadioButtonView), {90, 140, 110, 200}, true},
        {&typeid(CIconView), {30, 240, 62, 272}, true},       {&typeid(CPictureView), {70, 240, 90, 260}, true},
        {&typeid(CPlugInView), {120, 40, 130, 50}, false},
    };
    CPlugInView* view = list.GetFirstSubView();
    for (const Expected& e : expected) {
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(typeid(*view), *e.type);
        Rect r;
        view->GetRectCopy(&r);
        EXPECT_TRUE(EqualRect(&r, &e.rect)) << r.top << " " << r.left << " " << r.bottom << " " << r.right;
        EXPECT_EQ(view->IsEnabled(), e.enabled);
        view = view->GetNextSibling();
    }
    EXPECT_EQ(view, nullptr);
    CPlugInView* first = list.GetFirstSubView();
    EXPECT_EQ(first->GetID(), FourCharCode("pic1"));
    EXPECT_EQ(static_cast<CPictureView*>(first)->GetPictureID(CPictureView::kNormal), 300);
    EXPECT_EQ(static_cast<CStaticTextView*>(first->GetNextSibling())->GetText(), "!Picture[('pic2') (left 300)]");
}

TEST_F(RtasDialogViews, ADisabledItemPassesClicksToItsNearestEnabledAncestor)
{
    addDialog(1, 128, 200, 150,
              {text(kControlDialogItem | kCheckBoxControlItem, {10, 10, 100, 190}, "Around"),
               word(kIconDialogItem | kDisabledDialogItem, {20, 20, 52, 52}, 128)});
    CDialogView dialog;
    dialog.Open();
    Rect bounds;
    dialog.GetRectCopy(&bounds);
    const Rect expected{0, 0, 150, 200};
    EXPECT_TRUE(EqualRect(&bounds, &expected));
    EXPECT_FALSE(dialog.IsEnabled());
    auto* box = dynamic_cast<CCheckBoxView*>(dialog.GetFirstSubView());
    ASSERT_NE(box, nullptr);
    auto* icon = dynamic_cast<CIconView*>(box->GetFirstSubView());   // fitted inside the check box
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->IsEnabled());
    dialog.SetPort(port);
    dialog.Update(nullptr);
    ASSERT_NE(box->GetControl(), nullptr);
    // The control's reference leads back to its view (a 32-bit reference holds no address).
    EXPECT_EQ(CMacControlView::FromControl(box->GetControl()), box);

    EventRecord click{1, 0, 0, {30, 30}, 0};
    MacCoreSetMouse({30, 30}, false);
    dialog.MouseDown(&click);
    EXPECT_EQ(GetControlValue(box->GetControl()), 1);
    // Outside every item the disabled dialog takes nothing.
    EventRecord outside{1, 0, 0, {140, 5}, 0};
    MacCoreSetMouse({140, 5}, false);
    dialog.MouseDown(&outside);
    EXPECT_EQ(GetControlValue(box->GetControl()), 1);
    dialog.SetPort(nullptr);
    EXPECT_EQ(box->GetControl(), nullptr);
}

TEST_F(RtasDialogViews, PictureViewsOfOneIdShareOneCachedPictureThatGoesWithTheLast)
{
    add("PICT", 300, png(2, 2, {0, 0xFFFF, 0}));
    add("PICT", 301, png(2, 2, {0, 0, 0xFFFF}));
    {
    CNoResourceView root;
    root.SetRect({0, 0, 240, 320});
    auto* a = new CPictureView;
    auto* b = new CPictureView;
    a->SetRect({10, 10, 30, 30});
    b->SetRect({10, 50, 30, 70});
    root.AddSubView(a, false);
    root.AddSubView(b, false);
    a->SetPicture(CPictureView::kNormal, 300);
    b->SetPicture(CPictureView::kNormal, 300);
    b->SetPicture(CPictureView::kClicked, 301);
    ASSERT_NE(CCachedPictureManager::Existing(), nullptr);
    EXPECT_EQ(a->GetPicture(CPictureView::kNormal), b->GetPicture(CPictureView::kNormal));
    EXPECT_EQ(a->GetPicture(CPictureView::kNormal)->GetUseCount(), 2);
    EXPECT_EQ(CCachedPictureManager::Existing()->Count(), 4);   // 300, 10300, 301, 10301

    root.SetPort(port);
    root.Update(nullptr);
    EXPECT_EQ(QDPortPixel(port, 20, 20), 0x00FF00u);
    EXPECT_EQ(QDPortPixel(port, 60, 20), 0x00FF00u);
    b->SetHilite(true);
    EXPECT_EQ(QDPortPixel(port, 60, 20), 0x0000FFu);   // the clicked picture while hilited

    delete a;   // views leave their parents when destroyed; the cache stays with b
    ASSERT_NE(CCachedPictureManager::Existing(), nullptr);
    EXPECT_EQ(b->GetPicture(CPictureView::kNormal)->GetUseCount(), 1);
    }
    EXPECT_EQ(CCachedPictureManager::Existing(), nullptr);
}

TEST_F(RtasDialogViews, AMissingIconLeavesItsViewEmpty)
{
    std::vector<uint8_t> icon(128, 0);
    for (int row = 0; row < 32; ++row)
        icon[size_t(row * 4)] = 0xF0;   // the four left columns
    add("ICON", 128, icon);
    CNoResourceView root;
    root.SetRect({0, 0, 240, 320});
    auto* present = new CIconView;
    auto* missing = new CIconView;
    present->SetRect({0, 0, 32, 32});
    missing->SetRect({0, 100, 32, 132});
    root.AddSubView(present, false);
    root.AddSubView(missing, false);
    present->SetIcon(128);
    missing->SetIcon(129);
    EXPECT_TRUE(present->HasIcon());
    EXPECT_FALSE(missing->HasIcon());
    root.SetPort(port);
    root.Update(nullptr);
    const uint32_t background = QDPortPixel(port, 200, 200);
    EXPECT_NE(QDPortPixel(port, 1, 1), background);
    EXPECT_EQ(QDPortPixel(port, 10, 1), background);
    for (int16_t x = 100; x < 132; x += 3)
        for (int16_t y = 0; y < 32; y += 3)
            EXPECT_EQ(QDPortPixel(port, x, y), background) << x << "," << y;
}

// A process with five controls shown by a dialog from the test's resources.
class DialogProcess : public CProcess {
public:
    DialogProcess()
    {
        AddControl(new CPluginControl_Discrete(FourCharCode("Gain"), "Gain", 0, 100, 50, true));
        AddControl(new CPluginControl_Discrete(FourCharCode("Tone"), "Tone", 0, 100, 50, true));
        AddControl(new CPluginControl_Discrete(FourCharCode("Mode"), "Mode", 0, 2, 0, true));
        AddControl(new CPluginControl_Discrete(FourCharCode("Note"), "Note", 0, 9, 0, true));
        AddControl(new CPluginControl_Discrete(FourCharCode("Pick"), "Pick", 1, 5, 1, true));
    }
    int32_t GetNumInputs(int16_t* count) override
    {
        *count = 2;
        return 0;
    }
    int32_t GetNumOutputs(int16_t* count) override
    {
        *count = 2;
        return 0;
    }
    int32_t Index(const char (&code)[5])
    {
        for (int32_t control = 1; control <= GetControlCount(); ++control)
            if (GetControl(control)->GetID() == FourCharCode(code))
                return control;
        return 0;
    }
    void SetIndex(const char (&code)[5], int32_t index)
    {
        int32_t steps = 0;
        GetControlNumSteps(Index(code), &steps);
        SetControlValue(Index(code), IndexToControlValue(index, 0, steps - 1));
    }
};

TEST_F(RtasDialogViews, APictureOfADialogWithEveryEditorBoundToAProcess)
{
    add("PICT", 500, png(24, 24, {0xFFFF, 0xCCCC, 0}));
    std::vector<uint8_t> icon(128, 0);
    for (int row = 4; row < 28; ++row)
        icon[size_t(row * 4 + 1)] = icon[size_t(row * 4 + 2)] = 0xFF;   // a bar down the middle
    add("ICON", 128, icon);
    addDialog(1, 128, 320, 240,
              {text(kStaticTextDialogItem, {8, 10, 28, 310}, "!StaticText[('titl') (\"Dialog of the test process\" left)]"),
               text(kStaticTextDialogItem, {36, 10, 56, 300}, "!Slider[('sl01') ('Gain') ()]"),
               text(kStaticTextDialogItem, {66, 10, 126, 70}, "!Dial[('dl01') ('Tone') ()]"),
               text(kStaticTextDialogItem, {66, 90, 126, 190}, "!RadioGroup[('rg01') ('Mode') ()]"),
               text(kStaticTextDialogItem, {68, 92, 86, 188}, "!StaticText[('rad1' plate) (\"Soft\" center)]"),
               text(kStaticTextDialogItem, {87, 92, 105, 188}, "!StaticText[('rad2' plate) (\"Medium\" center)]"),
               text(kStaticTextDialogItem, {106, 92, 124, 188}, "!StaticText[('rad3' plate) (\"Hard\" center)]"),
               text(kStaticTextDialogItem, {66, 210, 86, 300}, "!TextEditor[('tx01' 3 plate) ('Note')]"),
               text(kStaticTextDialogItem, {66, 210, 86, 300}, "!StaticText[('text') (center)]"),
               text(kStaticTextDialogItem, {96, 210, 116, 300}, "!TextPopup[('pp01' 0 plate) ('Pick')]"),
               text(kControlDialogItem | kCheckBoxControlItem, {140, 10, 160, 150}, "Loud"),
               text(kControlDialogItem | kButtonControlItem, {200, 230, 224, 300}, "OK"),
               word(kIconDialogItem, {140, 200, 172, 232}, 128),
               word(kPictureDialogItem, {140, 260, 164, 284}, 500)});
    DialogProcess process;
    ASSERT_EQ(process.EffectInit(), 0);
    CPlugInView* root = process.GetRootView();
    ASSERT_NE(root, nullptr);
    process.SetIndex("Gain", 75);
    process.SetIndex("Tone", 30);
    process.SetIndex("Mode", 1);
    process.SetIndex("Note", 7);
    process.SetIndex("Pick", 2);
    ASSERT_EQ(process.SetView(port), 0);
    root->Update(nullptr);
    const std::string out = std::string(RDX_TEST_OUTPUT_DIR) + "/rtas-dialog.png";
    ASSERT_EQ(QDWritePortPng(port, out.c_str()), 0);

    // Every editor is bound to its control through a control view made on demand.
    auto* slider = dynamic_cast<CSliderControlEditor*>(root->FindSubViewByID(FourCharCode("sl01")));
    auto* dial = dynamic_cast<CDialControlEditor*>(root->FindSubViewByID(FourCharCode("dl01")));
    auto* radio = dynamic_cast<CRadioGroupControlEditor*>(root->FindSubViewByID(FourCharCode("rg01")));
    auto* field = dynamic_cast<CTextControlEditor*>(root->FindSubViewByID(FourCharCode("tx01")));
    auto* popup = dynamic_cast<CTextPopupControlEditor*>(root->FindSubViewByID(FourCharCode("pp01")));
    ASSERT_TRUE(slider && dial && radio && field && popup);
    for (CControlEditor* editor : std::vector<CControlEditor*>{slider, dial, radio, field, popup}) {
        ASSERT_NE(editor->GetControlView(), nullptr);
        EXPECT_TRUE(editor->GetControlView()->IsBoundToProcess());
    }
    ASSERT_NE(field->GetTextView(), nullptr);
    EXPECT_EQ(field->GetTextView()->GetText(), "7");
    EXPECT_EQ(radio->GetSelected(), root->FindSubViewByID(FourCharCode("rad2")));
    // The slider's knob at three quarters of its travel; the groove left of it bare.
    Rect knob;
    slider->GetKnobRect(&knob);
    EXPECT_NEAR(knob.left, 10 + (290 - 15) * 75 / 100, 2);
    EXPECT_NE(QDPortPixel(port, int16_t(knob.left + 7), 40), QDPortPixel(port, 20, 40));
    // The chosen mode is drawn in the hilite style, the others alike.
    EXPECT_NE(QDPortPixel(port, 95, 90), QDPortPixel(port, 95, 70));
    EXPECT_EQ(QDPortPixel(port, 95, 70), QDPortPixel(port, 95, 108));
    // The picture and the icon.
    EXPECT_EQ(QDPortPixel(port, 270, 150), 0xFFCC00u);
    // The text field on its green plate (style 3), its text over it.
    EXPECT_EQ(QDPortPixel(port, 215, 75), 0x99CC99u);
    int textPixels = 0;
    for (int16_t h = 240; h < 270; ++h)
        for (int16_t v = 68; v < 84; ++v)
            textPixels += QDPortPixel(port, h, v) != 0x99CC99u;
    EXPECT_GT(textPixels, 0);
    process.SetView(nullptr);
    process.FreeResources();
}

// The library's default root view is a dialog on 'DLOG' 1; a plug-in that ships none runs
// without a window and says so, instead of failing to open.
TEST_F(RtasDialogViews, TheDefaultViewIsDialogOneAndWithoutItTheProcessHasNoWindow)
{
    {
        testing::internal::CaptureStderr();
        DialogProcess process;
        EXPECT_EQ(process.EffectInit(), 0);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("no 'DLOG' 1"), std::string::npos);
        EXPECT_EQ(process.GetRootView(), nullptr);
        Rect rect{1, 2, 3, 4};
        EXPECT_EQ(process.GetViewRect(&rect), 0);
        EXPECT_TRUE(EmptyRect(&rect));
        EXPECT_EQ(process.SetView(port), 0);
        EventRecord click{1, 0, 0, {10, 10}, 0};
        EXPECT_EQ(process.MouseDown(&click), 0);
        EXPECT_EQ(process.SetView(nullptr), 0);
        process.FreeResources();
    }

    addDialog(1, 128, 200, 90, {text(kStaticTextDialogItem, {10, 10, 30, 190}, "Hello")});
    DialogProcess process;
    ASSERT_EQ(process.EffectInit(), 0);
    auto* dialog = dynamic_cast<CDialogView*>(process.GetRootView());
    ASSERT_NE(dialog, nullptr);
    Rect rect{};
    process.GetViewRect(&rect);
    EXPECT_EQ(rect.right - rect.left, 200);
    EXPECT_EQ(rect.bottom - rect.top, 90);
    ASSERT_NE(dialog->GetFirstSubView(), nullptr);
    process.FreeResources();

    // An effect process makes the same dialog (its custom view id is "none": dialog 1).
    struct PlainEffect : CEffectProcessRTAS {
        void DefineControls() override {}
        int32_t Render(float**, float**, int32_t) override { return 0; }
        void GetMeters(int32_t*, uint8_t*) override {}
    } effect;
    std::unique_ptr<CPlugInView> view(effect.CreateCustomView());
    auto* effectDialog = dynamic_cast<CDialogView*>(view.get());
    ASSERT_NE(effectDialog, nullptr);
    EXPECT_EQ(effectDialog->GetDialogID(), 1);
}

class ThreeStepView : public CControlView {
public:
    ThreeStepView() { numSteps_ = 3; }
};

// A plate of the plug-in window that notes, at each drawing, whether views wait for the obscuring
// area to clear.
class NotingPlate : public CCustomView {
public:
    void DrawContent(const Rect* rect) override
    {
        CCustomView::DrawContent(rect);
        pendingAtDraw.push_back(CPlugInView::PendingRedrawCount());
    }
    std::vector<int> pendingAtDraw;
};

// A view pop-up shows dialog 200 at the click, the dialog's radio group ('rg02') under the
// mouse; a release on its third child sets the control. The window's own radio group of the
// same control lies under the menu: drawn clipped while the menu is up, redrawn when it goes.
TEST_F(RtasDialogViews, AViewPopUpChangesTheControlAndTheViewsUnderItAreRedrawnAfter)
{
    // The group's children are disabled items: clicks on them go to the group.
    addDialog(200, 200, 120, 80,
              {text(kStaticTextDialogItem, {0, 0, 80, 120}, "!RadioGroup[('rg02') ('Mode') ()]"),
               text(kStaticTextDialogItem | kDisabledDialogItem, {2, 2, 26, 118}, "!StaticText[('pso1' plate) (\"Soft\" center)]"),
               text(kStaticTextDialogItem | kDisabledDialogItem, {27, 2, 51, 118}, "!StaticText[('pso2' plate) (\"Medium\" center)]"),
               text(kStaticTextDialogItem | kDisabledDialogItem, {52, 2, 76, 118}, "!StaticText[('pso3' plate) (\"Hard\" center)]")});
    CPlugInView root;
    root.SetRect({0, 0, 240, 320});
    auto* mode = new ThreeStepView;
    mode->SetID(FourCharCode("Mode"));
    root.AddSubView(mode, false);
    auto* radio = new CRadioGroupControlEditor;
    radio->SetControlViewID(FourCharCode("Mode"));
    radio->SetRect({40, 40, 100, 140});
    radio->SetEnabled(true);
    root.AddSubView(radio, false);
    NotingPlate* third = nullptr;
    for (int16_t i = 0; i < 3; ++i) {
        third = new NotingPlate;
        third->SetRect({int16_t(41 + 19 * i), 41, int16_t(59 + 19 * i), 139});
        third->SetPlate(true, 0, 0);
        radio->AddSubView(third, false);
    }
    auto* popup = new CViewPopupControlEditor;
    popup->SetControlViewID(FourCharCode("Mode"));
    popup->SetDialogID(200);
    popup->SetViewID(0, FourCharCode("rg02"));
    popup->SetRect({10, 10, 30, 100});
    popup->SetEnabled(true);
    root.AddSubView(popup, false);
    popup->AttachedToParent();
    root.Open();
    ASSERT_NE(popup->GetDialogView(), nullptr);
    ASSERT_EQ(popup->GetFoundViewCount(), 1);
    auto* inner = dynamic_cast<CRadioGroupControlEditor*>(popup->GetFoundView(0));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetControlView(), nullptr);   // cut loose until the menu is up
    ASSERT_EQ(popup->GetControlView(), mode);
    ASSERT_EQ(radio->GetControlView(), mode);
    popup->SetIndex(1);
    root.SetPort(port);
    root.Update(nullptr);

    // The third child of the window's group, under the menu: not hilited yet.
    const int16_t probeX = 60, probeY = 82;
    const uint32_t before = QDPortPixel(port, probeX, probeY);
    // The dialog's hot spot (its selected child's centre, 39 down and 60 across) would lie under
    // the click at (20, 20); the screen's 5-pixel edge keeps the menu at (5, 5).
    MacCoreSetMouse({20, 20}, false);
    CarbonQueueMenuPoint(5 + 60, 5 + 64);   // on the dialog's third child
    third->pendingAtDraw.clear();
    EventRecord click{1, 0, 0, {20, 20}, 0};
    root.MouseDown(&click);

    const Rect placed = CarbonLastMenuRect();
    const Rect expected{5, 5, 85, 125};
    EXPECT_TRUE(EqualRect(&placed, &expected)) << placed.top << " " << placed.left << " " << placed.bottom << " "
                                                << placed.right;
    EXPECT_EQ(popup->GetIndex(), 2);
    EXPECT_EQ(inner->GetControlView(), nullptr);   // back out of the control view
    EXPECT_EQ(mode->GetFirstEditor(), radio);
    EXPECT_EQ(popup->GetDialogView()->GetPort(), nullptr);
    EXPECT_EQ(GetMenuHandle(CViewPopupControlEditor::kMenuID), nullptr);
    // The window's third step drew while the menu covered it (its drawing waited), and again after.
    ASSERT_GE(third->pendingAtDraw.size(), 2u);
    EXPECT_GT(third->pendingAtDraw.front(), 0);
    EXPECT_EQ(CPlugInView::PendingRedrawCount(), 0);
    const uint32_t after = QDPortPixel(port, probeX, probeY);
    root.Update(nullptr);
    EXPECT_EQ(after, QDPortPixel(port, probeX, probeY));   // as a full redraw shows it
    EXPECT_NE(after, before);                              // now hilited
    root.SetPort(nullptr);
}

// Dialog 201 is taller than the screen: the menu is cut to the screen and scrolls 16 pixels at a
// time while the mouse rests near an edge with content beyond it.
TEST_F(RtasDialogViews, AViewPopUpLargerThanTheScreenScrollsNearItsEdges)
{
    addDialog(201, 201, 100, 1200, {text(kStaticTextDialogItem, {100, 0, 120, 100}, "!StaticText[('st03') (\"Here\")]")});
    CPlugInView root;
    root.SetRect({0, 0, 240, 320});
    auto* mode = new ThreeStepView;
    mode->SetID(FourCharCode("Mode"));
    root.AddSubView(mode, false);
    auto* popup = new CViewPopupControlEditor;
    popup->SetControlViewID(FourCharCode("Mode"));
    popup->SetDialogID(201);
    popup->SetViewID(0, FourCharCode("st03"));
    popup->SetRect({10, 10, 30, 100});
    popup->SetEnabled(true);
    root.AddSubView(popup, false);
    popup->AttachedToParent();
    root.Open();
    root.SetPort(port);
    Rect screen;
    GetScreenBounds(&screen);
    const int16_t menuBottom = int16_t(screen.bottom - 5);

    // The text's centre (110 down) under the click at 15 wants the menu 95 above the screen's
    // 5-pixel edge: the content starts scrolled by 100 of the 186 that do not fit.
    struct Case {
        Point release;   // global
        int16_t scroll;  // content hidden above the menu afterwards
    };
    const Case cases[] = {
        {{int16_t(menuBottom - 3), 50}, 116},    // in the bottom scroll area: 16 further
        {{int16_t(5 + 2), 50}, 84},              // in the top one: 16 back
        {{int16_t(menuBottom - 13), 50}, 100},   // just above the bottom area: none
        {{500, 50}, 100},                        // the middle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.release.v);
        MacCoreSetMouse({15, 15}, false);
        CarbonQueueMenuPoint(c.release.h, c.release.v);
        EventRecord click{1, 0, 0, {15, 15}, 0};
        popup->Track(&click, false);
        const Rect placed = CarbonLastMenuRect();
        EXPECT_EQ(placed.top, screen.top + 5);
        EXPECT_EQ(placed.bottom, menuBottom);
        EXPECT_EQ(placed.left, 5);
        EXPECT_EQ(popup->GetScrollOffset().v, c.scroll);
    }
    root.SetPort(nullptr);
}

} // namespace
