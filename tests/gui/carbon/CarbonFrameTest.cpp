// The frame in a Carbon window of the stand-in: its view, the events it answers and passes on,
// drawing through draw events, keys, focus, drags in, the cursor table and its size.

#include "CDrawContext.h"
#include "CFrame.h"
#include "CDragContainer.h"
#include "CView.h"
#include "CarbonFrame.h"

#include "CarbonTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace GUI;

// Packs a four-character literal into an OSType, with the first character in the top byte. The
// `const char (&)[5]` parameter accepts only four characters plus the terminator. Each char goes
// through uint8_t first, so a byte above 0x7F is not sign-extended into the upper bits.
constexpr OSType fcc(const char (&s)[5])
{
    return (OSType(uint8_t(s[0])) << 24) | (OSType(uint8_t(s[1])) << 16) | (OSType(uint8_t(s[2])) << 8) |
           OSType(uint8_t(s[3]));
}

// Paints its whole size red and records what reaches it.
class Probe : public CView {
public:
    // Asking for focus lets the frame give this view the keyboard focus in the key and focus
    // tests. It is also what makes a second Probe a target when moving the focus backwards.
    explicit Probe(const CRect& size) : CView(size) { setWantsFocus(true); }
    void draw(CDrawContext* context) override
    {
        context->setFillColor(CColor{255, 0, 0, 255});
        // The fill reaches 5 pixels past the view on every side, so any red outside a repainted
        // area means the clip did not hold. The pixel checks rely on red stopping exactly at the
        // clip's edge.
        CRect all = getViewSize();
        all = CRect(all.left - 5, all.top - 5, all.right + 5, all.bottom + 5);   // the clip decides
        context->drawRect(all, kDrawFilled);
        // Every call is counted, so a test can compare the count before and after and see that
        // exactly one drawing happened.
        ++draws;
    }
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override
    {
        // The point and buttons are stored as the frame passed them, so tests can check the
        // coordinate conversion and the button and modifier bits.
        downs.push_back({where, buttons});
        return kMouseHandled;
    }
    long onKeyDown(VstKeyCode& key) override
    {
        keys.push_back(key);
        return 1;
    }
    void onDragEnter(CDragContainer* drag, const CPoint&) override
    {
        ++dragEnters;
        long size = 0, type = 0;
        // The container is walked with first/next until a null item. Each item is recorded as
        // "type:text", reading the data as a null-terminated string, so the order, types and
        // converted contents can be compared.
        for (void* data = drag->first(size, type); data; data = drag->next(size, type))
            items.push_back(std::to_string(type) + ":" + static_cast<const char*>(data));
    }
    void onDragLeave(CDragContainer*, const CPoint&) override { ++dragLeaves; }
    bool onDrop(CDragContainer*, const CPoint&) override
    {
        ++drops;
        return true;
    }
    int draws = 0;
    std::vector<std::pair<CPoint, long>> downs;
    std::vector<VstKeyCode> keys;
    int dragEnters = 0, dragLeaves = 0, drops = 0;
    std::vector<std::string> items;
};

// Each test gets fresh records and a compositing window whose content lies at (100, 50) on the
// screen. In it is a frame at (10, 20, 210, 120), fully covered by a 200 × 100 probe. carbon is
// the frame's platform part, and its view is where send delivers events.
class CarbonFrameFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        CarbonResetRecords();
        window = CarbonNewWindow(kWindowCompositingAttribute, 100, 50, 300, 200, "test");
        frame = new CFrame(CRect(10, 20, 210, 120), window, nullptr);
        probe = new Probe(CRect(0, 0, 200, 100));
        frame->addView(probe);
        carbon = carbonFrameOf(frame);
    }
    void TearDown() override
    {
        // The frame is forgotten before its window is disposed. Restoring the focus switch here
        // keeps a test that turns it off from affecting the next one.
        frame->forget();
        CarbonDisposeWindow(window);
        gCarbonKeyboardFocusEnabled = true;
        CarbonResetRecords();
    }
    OSStatus send(EventRef event)
    {
        // Events go straight to the frame view's control target rather than the window, so the
        // result is what the frame's own handler answered.
        const OSStatus result = SendEventToEventTarget(event, GetControlEventTarget(carbon->view));
        return result;
    }
    WindowRef window = nullptr;
    CFrame* frame = nullptr;
    Probe* probe = nullptr;
    CarbonFrame* carbon = nullptr;
};

using CarbonFrameEvents = CarbonFrameFixture;

TEST_F(CarbonFrameEvents, TheFrameIsAUserPaneInTheContentView)
{
    ASSERT_NE(nullptr, carbon);
    EXPECT_EQ(0x12001026u, HIViewGetFeatures(carbon->view));
    HIViewRef content = nullptr;
    HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &content);
    EXPECT_EQ(content, HIViewGetSuperview(carbon->view));
    // getViewSize starts at the origin, while getSize keeps the frame's placement in the window.
    EXPECT_EQ(CRect(0, 0, 200, 100), frame->getViewSize());
    CRect size;
    frame->getSize(&size);
    EXPECT_EQ(CRect(10, 20, 210, 120), size);
    long x = 0, y = 0;
    // The position adds the window content's screen origin (100, 50) to the frame's top left (10,
    // 20), giving (110, 70).
    ASSERT_TRUE(frame->getPosition(x, y));
    EXPECT_EQ(110, x);
    EXPECT_EQ(70, y);
    // Asking for the current size again returns false. A real change returns true and keeps the
    // top left, so (10, 20) with 150 × 90 gives (10, 20, 160, 110).
    EXPECT_FALSE(frame->setSize(200, 100));
    EXPECT_TRUE(frame->setSize(150, 90));
    frame->getSize(&size);
    EXPECT_EQ(CRect(10, 20, 160, 110), size);

    // Control queries.
    EventRef features = nullptr;
    // The frame's handler answers these control events in place, writing its reply into a
    // parameter of the same event, which is read back before the event is released.
    CreateEvent(nullptr, fcc("cntl"), 1000, 0, 0, &features);
    EXPECT_EQ(0, send(features));
    UInt32 bits = 0;
    GetEventParameter(features, fcc("cftr"), fcc("****"), nullptr, sizeof bits, nullptr, &bits);
    EXPECT_EQ(0x02001126u, bits);
    ReleaseEvent(features);
    EventRef hit = nullptr;
    CreateEvent(nullptr, fcc("cntl"), 3, 0, 0, &hit);
    EXPECT_EQ(0, send(hit));
    ControlPartCode part = 0;
    GetEventParameter(hit, fcc("cprt"), fcc("cprt"), nullptr, sizeof part, nullptr, &part);
    EXPECT_EQ(-2, part);
    ReleaseEvent(hit);
}

TEST_F(CarbonFrameEvents, ARegionOfTwoRectanglesRepaintsOnlyThem)
{
    // Rect fields are top, left, bottom, right. The second rectangle covers view rows 50 to 60 and
    // columns 100 to 120, so after the (10, 20) frame offset it fills window x 110 to 129 and y 70
    // to 79.
    const Rect rects[2] = {{0, 0, 10, 10}, {50, 100, 60, 120}};   // view coordinates
    EXPECT_EQ(0, CarbonDrawView(carbon->view, rects, 2, true));
    // The view sits at (10, 20) in the window.
    EXPECT_EQ(0xFF0000u, CarbonWindowPixel(window, 10, 20));
    EXPECT_EQ(0xFF0000u, CarbonWindowPixel(window, 19, 29));
    EXPECT_EQ(0xFFFFFFu, CarbonWindowPixel(window, 20, 20));
    EXPECT_EQ(0xFF0000u, CarbonWindowPixel(window, 110, 70));
    EXPECT_EQ(0xFF0000u, CarbonWindowPixel(window, 129, 79));
    EXPECT_EQ(0xFFFFFFu, CarbonWindowPixel(window, 130, 79));
    // (60, 50) lies outside both rectangles, so it stays white even though the probe fills its
    // whole size and more.
    EXPECT_EQ(0xFFFFFFu, CarbonWindowPixel(window, 60, 50));
    // Without a region the whole frame.
    EXPECT_EQ(0, CarbonDrawView(carbon->view, nullptr, 0, true));
    EXPECT_EQ(0xFF0000u, CarbonWindowPixel(window, 60, 50));
    EXPECT_EQ(0xFF0000u, CarbonWindowPixel(window, 209, 119));
    EXPECT_EQ(0xFFFFFFu, CarbonWindowPixel(window, 210, 119));
}

// A view marked for redrawing is drawn at the host's next window drawing, whatever the window's
// kind: in a compositing window through the view's needs-display area, in another through the
// port's update list.
TEST(CarbonFrameDrawing, AnInvalidatedViewIsDrawnInEveryKindOfWindow)
{
    // The same steps run for a compositing window and for a plain one, with the records reset for
    // each.
    for (const WindowAttributes attributes : {WindowAttributes(kWindowCompositingAttribute), WindowAttributes(0)}) {
        SCOPED_TRACE(attributes);
        CarbonResetRecords();
        WindowRef window = CarbonNewWindow(attributes, 100, 50, 300, 200, "test");
        auto* frame = new CFrame(CRect(10, 20, 210, 120), window, nullptr);
        auto* probe = new Probe(CRect(40, 30, 60, 50));
        frame->addView(probe);
        // A first full drawing clears whatever adding the views left pending, so the count
        // compared afterwards comes only from invalid().
        CarbonDrawWindow(window);
        const int before = probe->draws;
        probe->invalid();
        EXPECT_GE(CarbonDrawWindow(window), 1);
        EXPECT_EQ(before + 1, probe->draws);
        EXPECT_EQ(0xFF0000u, CarbonWindowPixel(window, 50, 50));   // (40, 30) in the frame at (10, 20)
        EXPECT_EQ(0xFF0000u, CarbonWindowPixel(window, 69, 69));
        EXPECT_EQ(0xFFFFFFu, CarbonWindowPixel(window, 70, 70));
        // A second drawing with nothing pending returns 0, which shows that the first one cleared
        // the invalid area instead of leaving it marked.
        EXPECT_EQ(0, CarbonDrawWindow(window)) << "nothing left to draw";
        frame->forget();
        CarbonDisposeWindow(window);
    }
    CarbonResetRecords();
}

TEST_F(CarbonFrameEvents, ASecondDrawEventReusesTheCurrentContextAndSaysSo)
{
    // Making a context for the frame registers it as the frame's current context. Its offset is
    // the frame's place in the window.
    auto* current = new CDrawContext(frame, nullptr, window);   // from the window's port
    EXPECT_EQ(current, carbon->currentDrawContext);
    EXPECT_EQ(CPoint(10, 20), current->offset);
    const int before = probe->draws;
    // Stderr is captured because a draw event arriving while a context is current prints this
    // warning and then draws through that context.
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, CarbonDrawView(carbon->view, nullptr, 0, true));
    EXPECT_EQ("This should not happen anymore\n", testing::internal::GetCapturedStderr());
    EXPECT_EQ(before + 1, probe->draws);
    // Forgetting the context clears the frame's pointer to it, so no later draw event reuses a
    // freed context.
    current->forget();
    EXPECT_EQ(nullptr, carbon->currentDrawContext);
    // The port context drew at the view's place too.
    EXPECT_EQ(0xFF0000u, CarbonWindowPixel(window, 10, 20));
    EXPECT_EQ(0xFFFFFFu, CarbonWindowPixel(window, 9, 20));
}

TEST_F(CarbonFrameEvents, TextInputIsStoppedExceptForTab)
{
    struct Row {
        bool withKey;
        UInt32 code;
        OSStatus result;
    };
    // Each row gives whether a key event is attached, its key code and the expected status. Only
    // code 48 comes back as not handled. Codes 0 and 36, and a text event with no key at all, are
    // passed on to the next target.
    for (const Row row : {Row{true, 48, eventNotHandledErr}, Row{true, 0, eventPassToNextTargetErr},
                          Row{true, 36, eventPassToNextTargetErr}, Row{false, 0, eventPassToNextTargetErr}}) {
        EventRef key = CarbonNewKeyEvent(1, 'a', row.code, 0);
        EventRef text = CarbonNewTextInputEvent(row.withKey ? key : nullptr);
        // These go to the window's target, not the frame view, so what is checked is how the
        // window-level text handler treats them.
        EXPECT_EQ(row.result, SendEventToEventTarget(text, GetWindowEventTarget(window))) << row.code;
        ReleaseEvent(text);
        ReleaseEvent(key);
    }
}

TEST_F(CarbonFrameEvents, KeysModifiersAndFocus)
{
    EventRef key = CarbonNewKeyEvent(1, 'a', 0, 0);
    EXPECT_EQ(eventNotHandledErr, send(key));   // no keyboard focus yet
    ReleaseEvent(key);
    EventRef focus = nullptr;
    // A focus event with part -1 gives the frame the keyboard focus. The answer 127 is written
    // into the same parameter, and the probe becomes the focus view.
    CreateEvent(nullptr, fcc("cntl"), 7, 0, 0, &focus);
    ControlPartCode part = -1;
    SetEventParameter(focus, fcc("cprt"), fcc("cprt"), sizeof part, &part);
    EXPECT_EQ(0, send(focus));
    GetEventParameter(focus, fcc("cprt"), fcc("cprt"), nullptr, sizeof part, nullptr, &part);
    EXPECT_EQ(127, part);
    EXPECT_TRUE(carbon->keyboardFocus);
    EXPECT_EQ(probe, frame->getFocusView());

    struct Row {
        UInt32 code;
        UInt32 modifiers;
        long character;
        int virt;
        int modifier;
    };
    // Each row gives the key code and modifier bits sent, then the character, virtual key and
    // modifier value the probe must get. The 'z' sent never arrives, so the character comes from
    // the code: code 0 gives 'a', and with 0x200 it gives 'A' and modifier 1.
    const std::vector<Row> rows = {
        {0, 0, 'a', 0, 0},       {0, 0x200, 'A', 0, 1},    {18, 0x200, '!', 0, 1}, {50, 0x200, '~', 0, 1}, {48, 0, 0, 2, 0},
        {51, 0, 0, 1, 0},        {53, 0x100, 0, 6, 8},     {123, 0x800, 0, 11, 2}, {126, 0x1000, 0, 12, 4},
        {82, 0, 0, 24, 0},       {92, 0, 0, 33, 0},        {65, 0, 0, 38, 0},      {122, 0, 0, 40, 0},
        {111, 0, 0, 51, 0},      {71, 0, 0, 52, 0},        {81, 0, 0, 57, 0},      {117, 0, 0, 22, 0},
        {114, 0, 0, 23, 0},      {76, 0, 0, 19, 0},
    };
    for (const Row& row : rows) {
        probe->keys.clear();
        EventRef event = CarbonNewKeyEvent(2, 'z', row.code, row.modifiers);
        EXPECT_EQ(0, send(event));
        ReleaseEvent(event);
        // ASSERT stops at the first row whose key did not reach the probe, before keys[0] would be
        // read.
        ASSERT_EQ(1u, probe->keys.size()) << row.code;
        EXPECT_EQ(row.character, probe->keys[0].character) << row.code;
        EXPECT_EQ(row.virt, probe->keys[0].virt) << row.code;
        EXPECT_EQ(row.modifier, probe->keys[0].modifier) << row.code;
    }

    // Part -2 moves backwards: from the second focusable view to the first.
    auto* second = new Probe(CRect(0, 0, 5, 5));
    // The second Probe also wants focus and comes after the first in the frame, so moving
    // backwards from it lands on the first probe.
    frame->addView(second);
    frame->setFocusView(second);
    part = -2;
    SetEventParameter(focus, fcc("cprt"), fcc("cprt"), sizeof part, &part);
    EXPECT_EQ(0, send(focus));
    GetEventParameter(focus, fcc("cprt"), fcc("cprt"), nullptr, sizeof part, nullptr, &part);
    EXPECT_EQ(127, part);
    EXPECT_EQ(probe, frame->getFocusView());
    // Part 5 (any other) clears the keyboard focus and answers 0.
    part = 5;
    SetEventParameter(focus, fcc("cprt"), fcc("cprt"), sizeof part, &part);
    EXPECT_EQ(0, send(focus));
    GetEventParameter(focus, fcc("cprt"), fcc("cprt"), nullptr, sizeof part, nullptr, &part);
    EXPECT_EQ(0, part);
    EXPECT_FALSE(carbon->keyboardFocus);
    // Disabled: neither focus event is handled.
    gCarbonKeyboardFocusEnabled = false;
    EXPECT_EQ(eventNotHandledErr, send(focus));
    EventRef get = nullptr;
    CreateEvent(nullptr, fcc("cntl"), 8, 0, 0, &get);
    EXPECT_EQ(eventNotHandledErr, send(get));
    // Once re-enabled, the other focus event is answered again with status 0.
    gCarbonKeyboardFocusEnabled = true;
    EXPECT_EQ(0, send(get));
    ReleaseEvent(get);
    ReleaseEvent(focus);
}

TEST_F(CarbonFrameEvents, MouseButtonsModifiersAndClicks)
{
    struct Row {
        uint16_t button;
        UInt32 clicks;
        UInt32 modifiers;
        long buttons;
    };
    // Rows give the button, click count and modifiers sent, and the buttons value expected. Button
    // 1 gives 2, and buttons 2 to 5 give 8, 4, 256 and 512. A click count of 2 adds 1024, and the
    // modifiers 0x100, 0x200, 0x800 and 0x1000 add 32, 16, 64 and 128.
    const std::vector<Row> rows = {
        {1, 1, 0, 2},       {2, 1, 0, 8},        {3, 1, 0, 4},       {4, 1, 0, 256},      {5, 1, 0, 512},
        {1, 2, 0, 2 | 1024}, {1, 1, 0x100, 2 | 32}, {1, 1, 0x200, 2 | 16}, {1, 1, 0x800, 2 | 64},
        {1, 1, 0x1000, 2 | 128},
    };
    for (const Row& row : rows) {
        probe->downs.clear();
        // A press (kind 1) at window (60, 50) reaches the probe at frame (50, 30). The release
        // (kind 2) ends that press, so each row starts without a button held.
        EXPECT_EQ(0, CarbonSendMouse(window, 1, 60, 50, row.button, row.clicks, row.modifiers));
        CarbonSendMouse(window, 2, 60, 50, row.button, row.clicks, row.modifiers);
        ASSERT_EQ(1u, probe->downs.size());
        EXPECT_EQ(CPoint(50, 30), probe->downs[0].first);   // frame coordinates
        EXPECT_EQ(row.buttons, probe->downs[0].second) << row.button << " " << row.modifiers;
    }
    // Outside the frame view the frame does not take the press.
    probe->downs.clear();
    // (250, 150) lies past the frame's right edge at 210, so the press is left unhandled and never
    // reaches the probe.
    EXPECT_EQ(eventNotHandledErr, CarbonSendMouse(window, 1, 250, 150, 1, 1, 0));
    EXPECT_TRUE(probe->downs.empty());
}

struct ExitWatch : IMouseObserver {
    void onMouseEntered(CView*, CFrame*) override {}
    void onMouseExited(CView* view, CFrame*) override { exited.push_back(view); }
    void onMouseMoved(CFrame*, const CPoint&) override {}
    void onMouseDown(CFrame*, const CPoint&) override {}
    std::vector<CView*> exited;
};

OSStatus countExit(EventHandlerCallRef, EventRef, void* data)
{
    // Counts each event the window's target receives, so a test can see whether the frame passed
    // an event on.
    ++*static_cast<int*>(data);
    return 0;
}

TEST_F(CarbonFrameEvents, LeavingTheViewReachesTheFrameAndGoesOn)
{
    ExitWatch watch;
    frame->setMouseObserver(&watch);
    int later = 0;
    // A handler for control event kind 24 sits on the window target. It only counts if the frame's
    // own handler lets the event go on.
    const EventTypeSpec exit{fcc("cntl"), 24};
    InstallEventHandler(GetWindowEventTarget(window), countExit, 1, &exit, &later, nullptr);
    CarbonSendMouse(window, 5, 60, 50, 0, 0, 0);   // enters; the probe is under the mouse
    CarbonSendMouse(window, 5, 280, 190, 0, 0, 0); // leaves
    EXPECT_EQ(1, later);                           // not handled by the frame: it went on
    ASSERT_FALSE(watch.exited.empty());
    EXPECT_EQ(probe, watch.exited.back());
    frame->setMouseObserver(nullptr);
}

TEST_F(CarbonFrameEvents, DragsInOfferFilesAndTexts)
{
    // Entering without a drag makes no container; what follows does nothing.
    for (UInt32 kind : {18u, 19u, 20u, 21u}) {
        EventRef event = nullptr;
        CreateEvent(nullptr, fcc("cntl"), kind, 0, 0, &event);
        EXPECT_EQ(0, send(event));
        ReleaseEvent(event);
    }
    EXPECT_EQ(0, probe->dragEnters + probe->dragLeaves + probe->drops);

    PasteboardRef pasteboard = CarbonNewPasteboard();
    const std::string url = "file:///tmp/r%C3%BC%20m.mid";
    CarbonPasteboardAddFlavor(pasteboard, CarbonPasteboardAddItem(pasteboard), fcc("furl"), url.data(), UInt32(url.size()));
    const char16_t utf16[] = u"ğü";
    CarbonPasteboardAddFlavor(pasteboard, CarbonPasteboardAddItem(pasteboard), fcc("utxt"), utf16, 4);
    CarbonPasteboardAddFlavor(pasteboard, CarbonPasteboardAddItem(pasteboard), fcc("TEXT"), "Düm", 4);
    const UInt32 odd = CarbonPasteboardAddItem(pasteboard);
    CarbonPasteboardAddFlavor(pasteboard, odd, fcc("PICT"), "x", 1);
    // Global (160, 100) minus the content origin (100, 50) is window (60, 50), which is over the
    // probe.
    DragRef drag = CarbonNewIncomingDrag(pasteboard, 160, 100);   // global: window (60, 50)
    CarbonReleasePasteboard(pasteboard);
    for (UInt32 kind : {18u, 19u, 21u}) {
        EventRef event = nullptr;
        CreateEvent(nullptr, fcc("cntl"), kind, 0, 0, &event);
        SetEventParameter(event, fcc("drag"), fcc("drag"), sizeof drag, &drag);
        EXPECT_EQ(0, send(event));
        if (kind == 18) {
            Boolean accept = false;
            GetEventParameter(event, fcc("cldg"), fcc("bool"), nullptr, 1, nullptr, &accept);
            EXPECT_TRUE(accept);
            EXPECT_EQ(18u, CarbonThemeCursor());   // not allowed, at 0x1049
        }
        ReleaseEvent(event);
    }
    EXPECT_EQ(1, probe->dragEnters);
    EXPECT_EQ(1, probe->drops);
    EXPECT_EQ(0u, CarbonThemeCursor());
    // The file URL arrives as a decoded path with type 0, the UTF-16 flavor as UTF-8 with type 2,
    // and the plain text with type 1. The PICT item adds nothing.
    EXPECT_EQ((std::vector<std::string>{"0:/tmp/rü m.mid", "2:ğü", "1:Düm"}), probe->items);
    DisposeDrag(drag);
}

TEST_F(CarbonFrameEvents, TheCursorTableFollowsTheSystemVersion)
{
    struct Row {
        CCursorType type;
        ThemeCursor at1020, at1030, at1049;
    };
    const std::vector<Row> rows = {
        {kCursorDefault, 0, 0, 0},          {kCursorWait, 7, 7, 7},       {kCursorResizeHorizontal, 5, 17, 17},
        {kCursorResizeVertical, 5, 21, 21}, {kCursorResizeAll, 5, 5, 5},  {kCursorResizeNeSw, 5, 5, 5},
        {kCursorResizeNwSe, 5, 5, 5},       {kCursorCopy, 1, 1, 1},       {kCursorNotAllowed, 18, 18, 18},
        {kCursorHand, 9, 9, 9},             {CCursorType(12), 0, 0, 0},
    };
    // Version 0x1010 uses the 0x1020 column, except that not-allowed gives 0. Type 12 gives 0 at
    // every version.
    for (int32_t version : {0x1010, 0x1020, 0x1030, 0x1049}) {
        CarbonSetSystemVersion(version);
        CFrame* other = new CFrame(CRect(0, 0, 20, 20), window, nullptr);   // reads the version
        for (const Row& row : rows) {
            other->setCursor(row.type);
            const ThemeCursor expected = version == 0x1010   ? (row.type == kCursorNotAllowed ? 0 : row.at1020)
                                         : version == 0x1020 ? row.at1020
                                         : version == 0x1030 ? row.at1030
                                                             : row.at1049;
            EXPECT_EQ(expected, CarbonThemeCursor()) << version << " " << row.type;
        }
        other->forget();
    }
}

} // namespace
