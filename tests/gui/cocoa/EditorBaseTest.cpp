// The VST 2 editor base as a host reaches it: a small plug-in whose editor builds a headless
// frame, driven through the dispatcher of tools/vsthost on a fake clock.

#include "NativeSupport.h"

#include "AEffGUIEditor.h"
#include "CDrawContext.h"
#include "CGUITimer.h"

#include "AudioEffectX.h"
#include "VstHost.h"
#include "VstOpcodes.h"

#include "Clock.h"
#include "GraphicsContext.h"
#include "ImageSurface.h"

#include <gtest/gtest.h>

#include <memory>

using namespace GUI;

namespace {

// Takes the keys while it has the focus.
struct KeyView : CView {
    // Asks for the focus so that TestEditor::open can make it the frame's focus view. The two
    // vectors keep every key that reaches it, in arrival order, so KeysReachTheFocusView can check
    // each key's character, virt and modifier.
    explicit KeyView(const CRect& size) : CView(size) { setWantsFocus(true); }
    long onKeyDown(VstKeyCode& key) override
    {
        downs.push_back(key);
        return 1;
    }
    long onKeyUp(VstKeyCode& key) override
    {
        ups.push_back(key);
        return 1;
    }
    std::vector<VstKeyCode> downs;
    std::vector<VstKeyCode> ups;
};

// A red box.
struct RedBox : CView {
    explicit RedBox(const CRect& size) : CView(size) {}
    void draw(CDrawContext* context) override
    {
        context->setFillColor(CColor{200, 30, 30, 255});
        // Fills its own rect, which open places at x 20..120 over the frame's blue background. The
        // draw test looks for this red of 200 at the sampled pixels.
        context->drawRect(size_, kDrawFilled);
    }
};

// Counts its idle passes.
struct CountingFrame : CFrame {
    CountingFrame(const CRect& size, void* parent, GUIEditorInterface* editor) : CFrame(size, parent, editor) {}
    // Counts the pass, then lets CFrame do its normal idle. The idle tests read passes before and
    // after a call to tell whether the editor idled the frame.
    void idle() override
    {
        ++passes;
        CFrame::idle();
    }
    int passes = 0;
};

class TestEditor : public AEffGUIEditor {
public:
    explicit TestEditor(void* effect) : AEffGUIEditor(effect) {}

    // Builds a 120 x 80 frame in the host's view after the base open. It returns openAnswer
    // instead of a result of its own, so a test can show that the editor is open, with one host
    // subview, whichever answer the host gets.
    bool open(void* parent) override
    {
        AEffGUIEditor::open(parent);
        counter = new CountingFrame(CRect(0, 0, 120, 80), parent, this);
        frame = counter;
        frame->setBackgroundColor(CColor{0, 0, 255, 255});
        keys = new KeyView(CRect(0, 0, 20, 20));
        frame->addView(keys);
        frame->addView(new RedBox(CRect(20, 0, 120, 80)));
        frame->setFocusView(keys);
        return openAnswer;
    }
    // Forgets the frame and nulls all three pointers before the base close. After this, getFrame
    // reads null and no view of the editor remains counted in gNbCView.
    void close() override
    {
        ++closes;
        if (frame)
            frame->forget();
        frame = nullptr;
        keys = nullptr;
        counter = nullptr;
        AEffGUIEditor::close();
    }
    // ERect's fields run top, left, bottom, right, so width goes to right and height to bottom.
    // setSize(120, 80) gives right 120 and bottom 80.
    void setSize(short width, short height) { rect = ERect{0, 0, height, width}; }
    // DoIdleStuffRunsAtMostOncePer46ms works out the time of the last pass as nextIdle() minus
    // 100.
    std::uint64_t nextIdle() const { return nextIdleTicks; }

    bool openAnswer = true;
    int closes = 0;
    KeyView* keys = nullptr;
    CountingFrame* counter = nullptr;
};

class TestPlugin : public AudioEffectX {
public:
    explicit TestPlugin(audioMasterCallback host) : AudioEffectX(host, 1, 1)
    {
        // last is how the fixture reaches this editor, since the entry point only hands an AEffect
        // back to the host.
        editor = new TestEditor(this);
        last = this;
    }
    void processReplacing(float**, float**, int32_t) override {}
    TestEditor* editor;
    static TestPlugin* last;
};
TestPlugin* TestPlugin::last = nullptr;

// Each call makes a new plugin and overwrites TestPlugin::last, so a second HostedPlugin moves
// last to its own plugin.
AEffect* testEntry(audioMasterCallback host)
{
    return (new TestPlugin(host))->getAeffect();
}

class EditorBaseTest : public testing::Test {
protected:
    // plugin is declared before editor, so by the time editor reads TestPlugin::last, HostedPlugin
    // has already run testEntry.
    EditorBaseTest() : plugin(std::make_unique<rdx::vsthost::HostedPlugin>(&testEntry)), editor(TestPlugin::last->editor) {}
    ~EditorBaseTest() override
    {
        // Closes the plugin before the check, so every view made during the test must be released
        // by then.
        plugin.reset();
        EXPECT_EQ(gNbCView, 0);
    }
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0)
    {
        return plugin->dispatch(opcode, index, value, ptr, opt);
    }

    // Declared first so the fake clock stands through plugin construction and teardown.
    platform::runloop::ScopedFakeClock clock;
    HostPlace place;
    std::unique_ptr<rdx::vsthost::HostedPlugin> plugin;
    TestEditor* editor;
};

} // namespace

TEST_F(EditorBaseTest, RectStartsAtZerosAndIsTheEditorsOwn)
{
    ERect* rect = nullptr;
    // The host passes the address of an ERect pointer, and the editor writes its own rect's
    // address there. That is why the later setSize shows through the same pointer.
    EXPECT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 0);
    EXPECT_EQ(rect->right, 0);
    editor->setSize(120, 80);
    EXPECT_EQ(rect->right, 120);   // the host reads the member itself
    EXPECT_EQ(rect->bottom, 80);
}

TEST_F(EditorBaseTest, OpenUntilCloseWhateverOpenAnswered)
{
    for (bool answer : {true, false}) {
        SCOPED_TRACE(answer);
        // With either answer the editor stays open until effEditClose, and close always removes
        // the frame from the host.
        editor->openAnswer = answer;
        EXPECT_FALSE(editor->isOpen());
        EXPECT_EQ(dispatch(effEditOpen, 0, 0, &place.host), answer ? 1 : 0);
        EXPECT_TRUE(editor->isOpen());
        EXPECT_EQ(place.host.subviews().size(), 1u);
        EXPECT_EQ(dispatch(effEditClose), 0);
        EXPECT_FALSE(editor->isOpen());
        EXPECT_EQ(editor->getFrame(), nullptr);
        EXPECT_TRUE(place.host.subviews().empty());
    }
}

TEST_F(EditorBaseTest, IdleOpcodePumpsTimersAndIdlesTheFrame)
{
    struct Target : CBaseObject {
        CMessageResult notify(CBaseObject*, const char* message) override
        {
            fires += message == CGUITimer::kMsgTimer;
            return kMessageNotified;
        }
        int fires = 0;
    } target;
    // While closed there is no frame to idle, and no counter exists yet.
    dispatch(effEditIdle);   // closed: nothing
    dispatch(effEditOpen, 0, 0, &place.host);
    // A 1000 ms period and a 1000 ms advance of the fake clock make the timer due. One effEditIdle
    // then fires it once and idles the frame once.
    CGUITimer timer(&target, 1000);
    timer.start();
    clock.advance(1000);
    EXPECT_EQ(dispatch(effEditIdle), 0);
    EXPECT_EQ(target.fires, 1);
    EXPECT_EQ(editor->counter->passes, 1);
    timer.stop();
    dispatch(effEditClose);
}

TEST_F(EditorBaseTest, KeysReachTheFocusView)
{
    // index carries the character, value carries virt and opt carries the modifier. 'q', 0, 1.0
    // reach the view as character q, virt 0, modifier 1. The key up with 0, 10, 8.0 arrives as
    // virt 10, modifier 8. The answer is 1 only when a frame passed the key on.
    EXPECT_EQ(dispatch(effEditKeyDown, 'a', 0, nullptr, 0), 0);   // no frame before open
    dispatch(effEditOpen, 0, 0, &place.host);
    EXPECT_EQ(dispatch(effEditKeyDown, 'q', 0, nullptr, 1.0f), 1);
    EXPECT_EQ(dispatch(effEditKeyUp, 0, 10, nullptr, 8.0f), 1);
    ASSERT_EQ(editor->keys->downs.size(), 1u);
    EXPECT_EQ(editor->keys->downs[0].character, 'q');
    EXPECT_EQ(editor->keys->downs[0].virt, 0);
    EXPECT_EQ(editor->keys->downs[0].modifier, 1);
    ASSERT_EQ(editor->keys->ups.size(), 1u);
    EXPECT_EQ(editor->keys->ups[0].character, 0);
    EXPECT_EQ(editor->keys->ups[0].virt, 10);
    EXPECT_EQ(editor->keys->ups[0].modifier, 8);
    EXPECT_FALSE(editor->onWheel(1.0f));
    dispatch(effEditClose);
}

TEST_F(EditorBaseTest, KnobModeIsSharedByEveryEditor)
{
    // A second plugin's editor, used to show that a knob mode set through one dispatcher is seen
    // by both editors and by an open frame.
    rdx::vsthost::HostedPlugin other(&testEntry);
    TestEditor* otherEditor = TestPlugin::last->editor;
    for (int mode : {2, 0, 1}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(dispatch(effSetEditKnobMode, 0, mode), 1);
        EXPECT_EQ(editor->getKnobMode(), mode);
        EXPECT_EQ(otherEditor->getKnobMode(), mode);
    }
    other.dispatch(effEditOpen, 0, 0, &place.host);
    other.dispatch(effSetEditKnobMode, 0, 2);
    EXPECT_EQ(otherEditor->getFrame()->getKnobMode(), 2);
    EXPECT_EQ(editor->getKnobMode(), 2);
    // Puts the shared mode back to 0 before closing.
    other.dispatch(effSetEditKnobMode, 0, 0);
    other.dispatch(effEditClose);
}

TEST_F(EditorBaseTest, DrawNormalisesTheAreaAndNullDrawsTheWholeFrame)
{
    dispatch(effEditOpen, 0, 0, &place.host);
    CFrame* frame = editor->getFrame();
    struct Case {
        const char* name;
        bool whole;
        ERect area;   // top, left, bottom, right
    };
    // The first area has top 70 above bottom 10 and left 90 past right 30. Once normalised it is
    // the same 30..90 by 10..70 area as the second case. The null case draws the whole frame.
    const Case cases[] = {{"inverted both ways", false, ERect{70, 90, 10, 30}},
                          {"in order", false, ERect{10, 30, 70, 90}},
                          {"null", true, ERect{}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto surface = platform::draw::ImageSurface::create(120, 80);
        platform::draw::GraphicsContext gc(*surface);
        auto* context = new CDrawContext(frame, &gc, nullptr);
        frame->setFrameContext(context);
        // The frame holds the context after setFrameContext, so this forget leaves the frame as
        // its owner until it is set to null.
        context->forget();
        ERect area = c.area;
        editor->draw(c.whole ? nullptr : &area);
        frame->setFrameContext(nullptr);
        gc.flush();
        // The box fills x 20..120 red, the frame's background is blue.
        auto inside = [&](int x, int y) { return c.whole || (x >= 30 && x < 90 && y >= 10 && y < 70); };
        // (35,15) and (85,65) lie inside the area and the box, so they are red. (25,5) and
        // (100,75) lie outside the area, so they are untouched with alpha 0, unless the whole
        // frame is drawn; then they are red because x is at least 20. (5,40) is outside the box:
        // its alpha is 0 in a partial draw, and its red is 0 (blue background) when the whole
        // frame is drawn.
        for (auto [x, y] : {std::pair{35, 15}, std::pair{85, 65}, std::pair{25, 5}, std::pair{100, 75}, std::pair{5, 40}}) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const auto p = surface->pixel(x, y);
            if (!inside(x, y))
                EXPECT_EQ(p.alpha, 0);
            else
                EXPECT_EQ(p.red, x >= 20 ? 200 : 0);
        }
    }
    dispatch(effEditClose);
}

TEST_F(EditorBaseTest, DoIdleStuffRunsAtMostOncePer46ms)
{
    dispatch(effEditOpen, 0, 0, &place.host);
    // One pass also asks the host for one audioMasterIdle, which later cases count as a
    // difference.
    editor->doIdleStuff();   // the first pass: due since construction
    ASSERT_EQ(editor->counter->passes, 1);
    ASSERT_EQ(plugin->requestCount(audioMasterIdle), 1);
    struct Case {
        long afterMs;     // since the last pass
        bool idles;
        long sleptMs;
    };
    // After 10 or 45 ms there is no pass and a 4 ms sleep. At 46 ms there is a pass and still a 4
    // ms sleep. At 100 or 250 ms there is a pass with no sleep.
    const Case cases[] = {{10, false, 4}, {45, false, 4}, {46, true, 4}, {100, true, 0}, {250, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.afterMs);
        const int passes = editor->counter->passes;
        const int hostIdles = plugin->requestCount(audioMasterIdle);
        const std::uint64_t lastPass = editor->nextIdle() - 100;
        // Moves the fake clock to lastPass + afterMs. For example, with nextIdle 1100 the last
        // pass is 1000; with now at 1020 and afterMs 46, the clock advances 26.
        clock.advance(long(lastPass + c.afterMs - std::uint64_t(platform::runloop::nowMilliseconds())));
        const std::int64_t before = platform::runloop::nowMilliseconds();
        editor->doIdleStuff();
        // The sleep is measured on the fake clock, so it reads in exact milliseconds.
        EXPECT_EQ(platform::runloop::nowMilliseconds() - before, c.sleptMs);
        EXPECT_EQ(editor->counter->passes - passes, c.idles ? 1 : 0);
        EXPECT_EQ(plugin->requestCount(audioMasterIdle) - hostIdles, c.idles ? 1 : 0);
    }
    dispatch(effEditClose);
}

TEST_F(EditorBaseTest, HostIdleCallInsideDoIdleStuffIdlesNothing)
{
    dispatch(effEditOpen, 0, 0, &place.host);
    int passesInside = -1;
    // The host's idle callback re-enters effEditIdle while doIdleStuff runs. That nested call must
    // not idle the frame, so only the outer pass counts.
    plugin->onIdleRequest = [&] {
        const int before = editor->counter->passes;
        dispatch(effEditIdle);
        passesInside = editor->counter->passes - before;
    };
    editor->doIdleStuff();
    EXPECT_EQ(passesInside, 0);
    EXPECT_EQ(editor->counter->passes, 1);
    plugin->onIdleRequest = nullptr;
    dispatch(effEditIdle);   // outside: idles
    EXPECT_EQ(editor->counter->passes, 2);
    dispatch(effEditClose);
}

TEST_F(EditorBaseTest, ClosingThePluginWithTheEditorOpenReleasesTheFrame)
{
    dispatch(effEditOpen, 0, 0, &place.host);
    ASSERT_GT(gNbCView, 0);
    // effClose without effEditClose still releases the frame's views and removes it from the host.
    plugin.reset();   // effClose without effEditClose
    EXPECT_EQ(gNbCView, 0);
    EXPECT_TRUE(place.host.subviews().empty());
}
