// The editor's life: its size before any window, open and close cycles, a missing skin, and
// what the picture shows.
#include "EditorFixture.h"

#include "BundleLink.h"
#include "CFrame.h"
#include "FramePng.h"
#include "ImageSurface.h"
#include "PluginFixture.h"
#include "ToolkitGlobals.h"
#include "VstOpcodes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

using namespace editorlayout;
using editortest::OpenEditor;

#if defined(__SANITIZE_ADDRESS__)
// With AddressSanitizer, 20 open and close cycles run instead of 100.
constexpr int openCloseCycles = 20;
#else
constexpr int openCloseCycles = 100;
#endif

TEST(EditorLifecycle, TheRectangleIsTheBackgroundsSizeBeforeOpening)
{
    // Without this override the skins would not be read from the built bundle.
    GUI::overrideBundleFolder(RDX_VST_BUNDLE);
    auto plugin = vsttest::makePlugin();
    EXPECT_TRUE(plugin->effect().flags & effFlagsHasEditor);
    ERect* rect = nullptr;
    // The rectangle is asked for before any open: the opcode returns 1 and sets the pointer to the
    // plug-in's own rectangle.
    ASSERT_EQ(plugin->dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, kWindowHeight);
    EXPECT_EQ(rect->right, kWindowWidth);
}

TEST(EditorLifecycle, OpenAndCloseCyclesLeaveNoView)
{
    GUI::overrideBundleFolder(RDX_VST_BUNDLE);
    auto plugin = vsttest::makePlugin();
    GUI::HostPlace place;
    // gNbCView counts the views that are alive; this is the count before the first open.
    const long viewsBefore = GUI::gNbCView;
    for (int k = 0; k < openCloseCycles; ++k) {
        ASSERT_NE(plugin->dispatch(effEditOpen, 0, 0, &place.host), 0);
        // A single open creates more than 80 views on top of the baseline.
        EXPECT_GT(GUI::gNbCView, viewsBefore + 80);
        plugin->dispatch(effEditIdle);
        plugin->dispatch(effEditClose);
        // Every close has to bring the count back to exactly the baseline, or the cycle number is
        // reported.
        ASSERT_EQ(GUI::gNbCView, viewsBefore) << "cycle " << k;
    }
    // A second close without a frame touches nothing.
    plugin->dispatch(effEditClose);
    EXPECT_EQ(editortest::editorOf(*plugin)->getDrumView(), nullptr);
}

TEST(EditorLifecycle, AMissingSkinLeavesItsControlsBlankAndIsNamed)
{
    // A bundle folder with no skins in it. Stderr is captured only while the plug-in is made,
    // because that is where the missing skin is named.
    const std::string empty = testing::TempDir() + "/rdx-editor-no-skins.vst";
    GUI::overrideBundleFolder(empty);
    testing::internal::CaptureStderr();
    auto plugin = vsttest::makePlugin();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("\"BigKnob.png\""), std::string::npos) << said;
    GUI::HostPlace place;
    ASSERT_NE(plugin->dispatch(effEditOpen, 0, 0, &place.host), 0);
    CommonEditor* editor = editortest::editorOf(*plugin);
    // The controls keep their places in the designed window.
    EXPECT_EQ(editor->getControl(kVolumeKnob)->getViewSize(), GUI::CRect(699, 33, 727, 61));
    // Even with blank controls, the frame still renders to a picture.
    auto picture = rdx::renderFrame(editor->getFrame());
    ASSERT_TRUE(picture);
    plugin->dispatch(effEditClose);
}

bool regionDiffers(const platform::draw::ImageSurface& a, const platform::draw::ImageSurface& b, const Rect& r)
{
    // True when at least one pixel inside r differs between the two pictures.
    return rdx::differingPixels(a, b, r.left, r.top, r.right, r.bottom) != 0;
}

TEST(EditorPicture, EveryControlShowsOverTheBackgroundAndFollowsItsValue)
{
    OpenEditor e;
    const auto shown = rdx::renderFrame(e.frame());
    e.editor().getDrumView()->setVisible(false);
    // Hiding the drum view leaves the picture of the frame's background alone.
    const auto bare = rdx::renderFrame(e.frame());  // the frame's background alone
    e.editor().getDrumView()->setVisible(true);
    ASSERT_TRUE(shown && bare);

    // Each control except About has to change some pixel in its own rectangle compared with that
    // bare background.
    for (int c = 0; c < kMainControlCount; ++c) {
        if (c == kAbout)
            continue;  // the About control draws nothing: its plate is on the background
        SCOPED_TRACE(mainControls[c].name);
        EXPECT_TRUE(regionDiffers(*shown, *bare, placeRect(mainControls[c])));
    }
    for (int i = 0; i < kStripCount; ++i)
        for (int j = 0; j < kStripColumnCount; ++j)
            EXPECT_TRUE(regionDiffers(*shown, *bare, stripRect(i, j))) << stripNames[i] << " " << stripColumns[j].name;

    // Knobs, switches, buttons and displays change with their values.
    struct Case {
        int index;
        float value;
        MainControl control;
    };
    const Case cases[] = {
        {4, 0.2f, kVolumeKnob},  {4, 0.2f, kVolumeDisplay}, {0, 0.5f, kRhythmSwitch}, {2, 0.0f, kVariationsSwitch},
        {7, 1.0f, kPlayStopButton}, {16, 0.0f, kLinkVarFillButton}, {6, 0.0f, kBpmDisplay}, {14, 1.0f, kMakeUpKnob},
    };
    // All the parameters are set before a single render, so each case's region is compared after
    // every change.
    for (const Case& c : cases)
        e.plugin().setParameter(c.index, c.value);
    // Tom Solo is index 36 = 20 + 7 × 2 + 2, that is strip 2's Solo column; the strip check below
    // looks there.
    e.plugin().setParameter(36, 1.0f);  // Tom Solo
    const auto changed = rdx::renderFrame(e.frame());
    ASSERT_TRUE(changed);
    for (const Case& c : cases)
        EXPECT_TRUE(regionDiffers(*shown, *changed, placeRect(mainControls[c.control]))) << mainControls[c.control].name;
    EXPECT_TRUE(regionDiffers(*shown, *changed, stripRect(2, kSoloColumn)));
    // The Fill button looks the same as before, even though Play was switched on, because no fill
    // was asked for.
    EXPECT_FALSE(regionDiffers(*shown, *changed, placeRect(mainControls[kFillButton])));
}

} // namespace
