// The engine's events and a host's parameters from other threads, shown at the GUI thread's next
// idle; and dragging a rhythm file out of the drag labels.
#include "EditorFixture.h"

#include "BNDragLabel.h"
#include "BundleLink.h"
#include "BNEventListener.h"
#include "CountingNew.h"
#include "CParamDisplay.h"
#include "Desktop.h"
#include "EventTexts.h"
#include "HeadlessView.h"
#include "ImageSurface.h"
#include "PluginFixture.h"
#include "PluginProcess.h"
#include "VstEffect.h"
#include "VstOpcodes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <thread>
#include <vector>

namespace {

using namespace editorlayout;
using namespace biz::brennic::util;
using editortest::OpenEditor;

const char* textOf(GUI::CControl* label)
{
    return static_cast<GUI::CTextLabel*>(label)->getText();
}

TEST(EditorEvents, EventsShowAtTheNextIdle)
{
    OpenEditor e;
    CommonEditor& editor = e.editor();
    editor.sendEvent(kEventLevelMeter, 0, 0.3);
    editor.sendEvent(kEventLevelMeter, 0, 0.8);  // two levels between passes: the larger
    editor.sendEvent(kEventLevelMeter, 0, 0.5);
    editor.sendEvent(kEventLevelMeter, 1, 0.25);
    editor.sendEvent(kEventTempo, 0, 93.3333);
    editor.sendEvent(kEventSampleMemory, 0, 1572864);
    EXPECT_STRNE(textOf(e.control(kTempoLabel)), "93.33 BPM");
    e.idle();
    EXPECT_FLOAT_EQ(e.control(kMeterLeft)->getValue(), 0.8f);
    EXPECT_FLOAT_EQ(e.control(kMeterRight)->getValue(), 0.25f);
    EXPECT_STREQ(textOf(e.control(kTempoLabel)), "93.33 BPM");
    EXPECT_STREQ(textOf(e.control(kMemoryLabel)), "1.5 MB");

    // Other types and sides change nothing.
    editor.sendEvent(kEventLevelMeter, 2, 0.9);
    editor.sendEvent(4, 0, 1.0);
    editor.sendEvent(4, 0, 1);
    editor.sendEvent(kEventTempo, 1, 60.0);
    e.idle();
    EXPECT_FLOAT_EQ(e.control(kMeterLeft)->getValue(), 0.8f);
    EXPECT_STREQ(textOf(e.control(kTempoLabel)), "93.33 BPM");
}

TEST(EditorEvents, TextsOutliveTheWindow)
{
    OpenEditor e;
    e.editor().sendEvent(kEventTempo, 0, 120.0);
    e.idle();
    e.plugin().dispatch(effEditClose);
    // Closed: the memory total is only kept.
    e.editor().sendEvent(kEventSampleMemory, 0, 10485760);
    EXPECT_EQ(e.editor().getDrumView(), nullptr);
    GUI::HostPlace place;
    ASSERT_NE(e.plugin().dispatch(effEditOpen, 0, 0, &place.host), 0);
    e.idle();
    EXPECT_STREQ(textOf(e.control(kTempoLabel)), "120 BPM");
    EXPECT_STREQ(textOf(e.control(kMemoryLabel)), "10 MB");
    EXPECT_EQ(e.editor().getTempoText(), "120 BPM");
}

// The plug-in with the built bundle's skins, resumed at 44.1 kHz in blocks of 256 frames, its
// editor not open.
auto resumedPlugin()
{
    GUI::overrideBundleFolder(RDX_VST_BUNDLE);
    auto plugin = vsttest::makePlugin();
    plugin->setSampleRate(44100.0f);
    plugin->setBlockSize(256);
    plugin->resume();
    return plugin;
}

// Opens the plug-in's editor, idles it once and checks it, closes it, renders a block; twice.
void openTwice(rdx::vsthost::HostedPlugin& plugin, const std::function<void(CommonEditor&)>& check)
{
    CommonEditor* editor = editortest::editorOf(plugin);
    ASSERT_NE(editor, nullptr);
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        GUI::HostPlace place;
        ASSERT_NE(plugin.dispatch(effEditOpen, 0, 0, &place.host), 0);
        plugin.dispatch(effEditIdle);
        check(*editor);
        plugin.dispatch(effEditClose);
        plugin.process(256);
    }
}

// A kit that loads while no editor is open (a host's pre-roll, say) sends its memory events to
// nobody: the editor that opens afterwards still shows its total, and so does the next one.
TEST(EditorEvents, TheMemoryLabelShowsAKitLoadedBeforeTheEditorOpened)
{
    const auto plugin = resumedPlugin();
    const PluginProcess& engine = *static_cast<VstEffect*>(plugin->effect().object)->getEngine();
    const bn::SetupDataLocal& loader = *engine.getDataLoad()->getSdlRef();
    // Blocks as a host renders them until the loader is done; bounded, so that a kit that never
    // comes fails here instead of hanging.
    for (int block = 0; block < 20000 && (engine.isKitLoading() || loader.sampleMemory() == 0); ++block) {
        plugin->process(256);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_FALSE(engine.isKitLoading());
    const long long total = loader.sampleMemory();
    ASSERT_GT(total, 0);
    openTwice(*plugin, [&](CommonEditor& editor) {
        EXPECT_EQ(editor.getMemoryText(), memoryText(total));
        EXPECT_STREQ(textOf(editor.getControl(kMemoryLabel)), memoryText(total).c_str());
        EXPECT_STRNE(textOf(editor.getControl(kMemoryLabel)), "0.0 MB");
    });
}

// The sequencer tells its tempo only when it changes: an editor opened on a steady rhythm, and
// opened again after a close, still shows it.
TEST(EditorEvents, TheTempoLabelShowsTheTempoPlayingWhenTheEditorOpens)
{
    const auto plugin = resumedPlugin();
    plugin->setParameter(7, 1.0f);  // Play
    plugin->setParameter(5, 1.0f);  // Internal Bpm, at its 120
    for (int block = 0; block < 200; ++block)
        plugin->process(256);
    openTwice(*plugin, [](CommonEditor& editor) { EXPECT_STREQ(textOf(editor.getControl(kTempoLabel)), "120 BPM"); });
}

// A host that stops giving a tempo: the sequencer reports none, and an editor opened after that
// shows what one left open through the change shows, not the tempo before it.
TEST(EditorEvents, AnEditorOpenedAfterTheHostDroppedItsTempoShowsWhatAnOpenOneShows)
{
    const auto plugin = resumedPlugin();
    plugin->setParameter(5, 0.0f);  // Internal Bpm off: the host's tempo
    plugin->setParameter(7, 1.0f);  // Play
    CommonEditor* editor = editortest::editorOf(*plugin);
    ASSERT_NE(editor, nullptr);
    const auto renderWith = [&](double tempoBpm) {
        plugin->timeInfo().tempoBpm = tempoBpm;
        for (int block = 0; block < 20; ++block)
            plugin->process(256);
    };

    std::string shownOpen;
    {
        GUI::HostPlace place;
        ASSERT_NE(plugin->dispatch(effEditOpen, 0, 0, &place.host), 0);
        renderWith(96.0);
        plugin->dispatch(effEditIdle);
        EXPECT_STREQ(textOf(editor->getControl(kTempoLabel)), "96 BPM");
        renderWith(0.0);
        plugin->dispatch(effEditIdle);
        shownOpen = textOf(editor->getControl(kTempoLabel));
        plugin->dispatch(effEditClose);
    }
    EXPECT_EQ(shownOpen, "0 BPM");

    renderWith(96.0);
    openTwice(*plugin, [](CommonEditor& editor) { EXPECT_STREQ(textOf(editor.getControl(kTempoLabel)), "96 BPM"); });
    renderWith(0.0);
    openTwice(*plugin, [&](CommonEditor& editor) { EXPECT_EQ(textOf(editor.getControl(kTempoLabel)), shownOpen); });
}

TEST(EditorEvents, TheMeterFallsOneHundredthPerRedraw)
{
    OpenEditor e;
    GUI::CControl* meter = e.control(kMeterLeft);
    e.editor().sendEvent(kEventLevelMeter, 0, 0.8);
    e.idle();
    ASSERT_FLOAT_EQ(meter->getOldValue(), 0.8f);  // what the meter shows
    // Silence, as the engine reports it.
    e.editor().sendEvent(kEventLevelMeter, 0, -std::numeric_limits<double>::infinity());
    for (int pass = 1; pass <= 3; ++pass) {
        e.idle();
        EXPECT_NEAR(meter->getOldValue(), 0.8f - 0.01f * pass, 1e-5) << "pass " << pass;
    }
}

// The Fill button's pixels in the editor's view, as the last idle left them.
std::vector<std::uint32_t> fillButtonPixels(OpenEditor& e)
{
    const platform::draw::ImageSurface* surface = platform::headless::surface(GUI::nativeViewOf(e.frame()));
    std::vector<std::uint32_t> out;
    if (!surface)
        return out;
    const GUI::CRect& r = e.control(kFillButton)->getViewSize();
    for (long y = r.top; y < r.bottom; ++y)
        for (long x = r.left; x < r.right; ++x) {
            const platform::draw::Pixel p = surface->pixel(int(x), int(y));
            out.push_back(std::uint32_t(p.red) << 16 | std::uint32_t(p.green) << 8 | p.blue);
        }
    return out;
}

TEST(EditorEvents, AFillThatHasPlayedGivesTheButtonBack)
{
    OpenEditor e;
    GUI::CControl* fill = e.control(kFillButton);
    const GUI::CPoint at = editortest::centreOf(fill);
    e.plugin().setParameter(7, 1.0f);  // playing: a fill may start
    e.idle();
    const auto off = fillButtonPixels(e);
    e.click(at.h, at.v);
    ASSERT_EQ(fill->getValue(), 1.0f);
    ASSERT_FALSE(fill->getMouseEnabled());  // parameter 10 is 1
    e.idle();
    const auto lit = fillButtonPixels(e);
    ASSERT_NE(lit, off);

    e.click(at.h, at.v);  // ignored while the fill plays
    EXPECT_EQ(fill->getValue(), 1.0f);
    // The end of a fill is type, sub and value 0; nothing else is.
    e.editor().sendEvent(kEventFillEnded, 0, 1);
    e.editor().sendEvent(kEventFillEnded, 1, 0);
    e.idle();
    EXPECT_FALSE(fill->getMouseEnabled());
    EXPECT_EQ(fill->getValue(), 1.0f);
    e.editor().sendEvent(kEventFillEnded, 0, 0);
    EXPECT_FALSE(fill->getMouseEnabled());  // not before the GUI thread's idle
    e.idle();
    EXPECT_TRUE(fill->getMouseEnabled());
    EXPECT_EQ(fill->getValue(), 0.0f);
    EXPECT_EQ(fillButtonPixels(e), off);  // redrawn
    e.plugin().clearEdits();
    e.click(at.h, at.v);
    EXPECT_EQ(fill->getValue(), 1.0f);
}

TEST(EditorEvents, AFillAskedForAndEndedBetweenTwoPassesLeavesTheButtonFree)
{
    OpenEditor e;
    GUI::CControl* fill = e.control(kFillButton);
    std::thread automation([&] {
        e.editor().setParameter(10, 1.0f);
        e.editor().sendEvent(kEventFillEnded, 0, 0);
    });
    automation.join();
    e.idle();  // parameters first, then the events
    EXPECT_TRUE(fill->getMouseEnabled());
    EXPECT_EQ(fill->getValue(), 0.0f);
}

TEST(EditorEvents, EventsWhileClosedChangeNothingButTheStoredTexts)
{
    OpenEditor e;
    e.plugin().dispatch(effEditClose);
    CommonEditor& editor = e.editor();
    editor.sendEvent(kEventLevelMeter, 0, 0.7);
    editor.sendEvent(kEventFillEnded, 0, 0);
    editor.sendEvent(kEventTempo, 0, 100.123456);
    editor.setParameter(4, 0.25f);
    e.idle();
    EXPECT_EQ(editor.getDrumView(), nullptr);
    EXPECT_EQ(editor.getFrame(), nullptr);
    GUI::HostPlace place;
    ASSERT_NE(e.plugin().dispatch(effEditOpen, 0, 0, &place.host), 0);
    e.idle();
    EXPECT_FLOAT_EQ(e.control(kMeterLeft)->getValue(), 0.0f);
    EXPECT_FLOAT_EQ(e.control(kVolumeKnob)->getValue(), e.plugin().getParameter(4));
    EXPECT_STREQ(textOf(e.control(kTempoLabel)), "100.1 BPM");
}

TEST(EditorEvents, SendsNeverWaitForTheGuiThreadsLocks)
{
    OpenEditor e;
    std::atomic<int> sent{0};
    std::future<void> sender;
    {
        const CommonEditor::LockAll hold(e.editor());
        sender = std::async(std::launch::async, [&] {
            for (int k = 0; k < 10000; ++k) {
                e.editor().sendEvent(k % 4 == 0 ? kEventFillEnded : kEventSampleMemory, 0, k);
                e.editor().sendEvent(k % 2 == 0 ? kEventLevelMeter : kEventTempo, 0, 0.5);
                e.editor().setParameter(k % 77, 0.5f);
                sent.fetch_add(1);
            }
        });
        // Generous: a sender that waited for a lock would never be done while they are held.
        EXPECT_EQ(sender.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    }
    sender.wait();
    EXPECT_EQ(sent.load(), 10000);
}

TEST(EditorEvents, OtherThreadsRecordWithoutAllocatingAndTheGuiThreadShowsIt)
{
    OpenEditor e;
    long allocations = -1;
    std::thread other([&] {
        const long before = allocationCount();
        for (int k = 0; k < 10000; ++k) {
            e.editor().sendEvent(kEventLevelMeter, k % 2, (k % 100) / 100.0);
            e.editor().sendEvent(kEventTempo, 0, 100.0 + k % 7);
            e.editor().sendEvent(kEventSampleMemory, 0, k);
        }
        e.editor().setParameter(4, 0.25f);  // a host automating from its own thread
        allocations = allocationCount() - before;
    });
    other.join();
    EXPECT_EQ(allocations, 0);
    // Nothing on screen moved off the GUI thread.
    EXPECT_FLOAT_EQ(e.control(kVolumeKnob)->getValue(), 1.0f);
    e.idle();
    EXPECT_FLOAT_EQ(e.control(kVolumeKnob)->getValue(), 0.25f);
    EXPECT_FLOAT_EQ(e.control(kMeterLeft)->getValue(), 0.98f);
    EXPECT_STREQ(textOf(e.control(kMemoryLabel)), "0.009 MB");  // 9999 bytes
}

// The rhythm files a drag hands out, as make-content writes them.
void writeDragFiles(const char* const* names, int count)
{
    const std::filesystem::path data = std::filesystem::path(vsttest::fixtureFolder()) / "data";
    for (int k = 0; k < count; ++k)
        std::ofstream(data / names[k]) << "MThd";
}

TEST(EditorDrag, TheLabelsNameTheChosenVariationOrFill)
{
    OpenEditor e;
    auto* variation = static_cast<BNDragLabel*>(e.control(kVariationLabel));
    auto* fill = static_cast<BNDragLabel*>(e.control(kFillLabel));
    struct Case {
        BNDragLabel* label;
        int rhythm;
        int index;
        const char* name;
    };
    const Case cases[] = {
        {variation, 0, 8, "10009.mid"}, {variation, 0, 9, "10010.mid"}, {fill, 0, 0, "10025.mid"},
        {fill, 0, 23, "10048.mid"},     {variation, 35, 2, "13503.mid"},
    };
    for (const Case& c : cases) {
        c.label->setRhythm(c.rhythm);
        c.label->setIndex(c.index);
        EXPECT_EQ(c.label->filePath(), vsttest::fixtureFolder() + "/data/" + c.name);
    }
}

TEST(EditorDrag, OnePressDragsTheFileOutOnce)
{
    const char* names[] = {"10003.mid"};
    writeDragFiles(names, 1);
    OpenEditor e;
    e.plugin().setParameter(2, 2.0f / 23);  // variation index 2
    GUI::CControl* label = e.control(kVariationLabel);
    const GUI::CPoint at = editortest::centreOf(label);
    platform::headless::clearFileDrags();

    e.press(at.h, at.v);
    e.drag(at.h + 5, at.v + 3);
    e.drag(at.h + 9, at.v + 6);  // a second move after the drag starts nothing
    e.release(at.h + 9, at.v + 6);
    ASSERT_EQ(platform::headless::fileDrags().size(), 1u);
    const auto& drag = platform::headless::fileDrags()[0];
    EXPECT_EQ(drag.view, GUI::nativeViewOf(e.frame()));
    EXPECT_TRUE(drag.pasteboard.hasType(platform::headless::PasteboardType::url));
    EXPECT_TRUE(drag.pasteboard.hasType(platform::headless::PasteboardType::fileNames));
    ASSERT_NE(drag.pasteboard.fileNames(), nullptr);
    EXPECT_EQ(drag.pasteboard.fileNames()->at(0), vsttest::fixtureFolder() + "/data/10003.mid");

    // A right press arms nothing.
    e.pressRight(at.h, at.v);
    e.drag(at.h + 5, at.v + 3);
    e.releaseRight(at.h + 5, at.v + 3);
    EXPECT_EQ(platform::headless::fileDrags().size(), 1u);

    // A file that cannot be read is not offered.
    e.plugin().setParameter(2, 20.0f / 23);
    e.press(at.h, at.v);
    e.drag(at.h + 5, at.v + 3);
    e.release(at.h + 5, at.v + 3);
    EXPECT_EQ(platform::headless::fileDrags().size(), 1u);
}

} // namespace
