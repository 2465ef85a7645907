// Dialog views built from generated 'DLOG' and 'DITL' resources: items of each kind, disabled
// items, the picture cache, icons.

#include "CItemListView.h"
#include "CResourceViews.h"
#include "CStaticTextView.h"
#include "DAEError.h"
#include "DialogItem.h"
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

} // namespace
