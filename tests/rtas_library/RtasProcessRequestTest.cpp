// The process's control-view requests and control queries as the host makes them, through the
// library's routine entry.

#include "BundleRegistry.h"
#include "CControlView.h"
#include "CPluginControl_Discrete.h"
#include "CPluginControl_OnOff.h"
#include "HostMessages.h"
#include "RtasEffectSupport.h"
#include "RtasRoutines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using rtastest::effectTypeID;
using rtastest::routine;

// Counts UpdateFromControl calls, so a test can see when a value change refreshes an editor
// registered on a control view.
class RecordingEditor : public CControlEditor {
public:
    void UpdateFromControl() override { ++updates; }
    int updates = 0;
};

// Control 1 the bypass, control 2 'Tmpo' (20 to 320) shown by a control view of that id with
// one editor.
class ViewEffectProcess : public rtastest::TestEffectProcess {
public:
    // The root view (0,0)-(100,200) holds a control view with ID 'Tmpo' and a RecordingEditor.
    // Both are subviews of the root. The editor is also registered on the control view through
    // AddEditor, which is how it receives that control's updates.
    CPlugInView* CreateCustomView() override
    {
        auto* root = new CPlugInView;
        root->SetRect(Rect{0, 0, 100, 200});
        view = new CProcessControlView;
        view->SetID(FourCharCode("Tmpo"));
        root->AddSubView(view, false);
        editor = new RecordingEditor;
        root->AddSubView(editor, false);
        view->AddEditor(editor);
        return root;
    }
    // These point into the tree that CreateCustomView returned, and the tests use them to inspect
    // the view and the editor directly.
    CProcessControlView* view = nullptr;
    RecordingEditor* editor = nullptr;
};

// Handed to the type as its process creator, so processes opened through ViewHost are
// ViewEffectProcess objects.
CProcess* createViewProcess() { return new ViewEffectProcess; }

struct ViewHost {
    ViewHost()
        : host(new rtastest::TestEffectGroup([](CEffectTypeRTAS& type) { type.SetProcessCreator(&createViewProcess); }))
    {
        // Set before host.open, so the process opened below has control 1, the bypass, set as
        // master bypass, and control 2, the tempo, ranging 20 to 320 with default 120.
        rtastest::processDefinition() = [](rtastest::TestEffectProcess& p) {
            p.AddControl(new CPluginControl_OnOff(FourCharCode("bypa"), "Bypass", 0, true, nullptr, nullptr));
            p.SetMasterBypassControlIndex(1);
            p.AddControl(new CPluginControl_Discrete(FourCharCode("Tmpo"), "Tempo", 20, 320, 120, true));
        };
        EXPECT_EQ(host.result, 0);
        // dynamic_cast gives null if open returned any other process class. Every test asserts
        // non-null before using it.
        process = dynamic_cast<ViewEffectProcess*>(host.open(&index));
        EXPECT_NE(process, nullptr);
    }
    rtastest::EffectHost host;
    int32_t index = 0;
    ViewEffectProcess* process = nullptr;
};

// The zeroed 256-byte buffer ends the text when the view writes fewer bytes, so the result is the
// highlight text as a C string.
std::string highlightText(CControlView* view)
{
    int16_t colour = 0;
    int32_t value = 0;
    unsigned char text[256] = {};
    view->GetHighlightInfo(&colour, &value, text);
    return reinterpret_cast<const char*>(text);
}

} // namespace

// Selector 127 takes the type, the process index, the control, the flag and the colour. The value
// 77 and the text "kept" set beforehand must survive each call.
TEST(RtasProcessRequests, ControlViewStateSetsTheHighlightAndItsColourOnly)
{
    ViewHost host;
    ASSERT_NE(host.process, nullptr);
    CControlView* view = host.process->view;
    view->SetHighlightInfo(1, 77, "kept");
    struct Case {
        int16_t flag;
        int16_t colour;
        bool highlighted;
    };
    // The flag's low byte decides.
    for (const Case c : {Case{1, 3, true}, Case{0x0100, 2, false}, Case{0x01FF, 0, true}}) {
        // A flag of 0x0100 has a low byte of 0, so it clears the highlight even though it is
        // non-zero. A flag of 0x01FF has a low byte of 0xFF, so it sets the highlight.
        SCOPED_TRACE(c.flag);
        ASSERT_EQ(routine<rtas::Routine127>(127)(effectTypeID, host.index, 2, c.flag, c.colour), 0);
        EXPECT_EQ(view->GetHighlight(), c.highlighted);
        int16_t colour = -1;
        int32_t value = -1;
        unsigned char text[256] = {};
        view->GetHighlightInfo(&colour, &value, text);
        EXPECT_EQ(colour, c.colour);
        EXPECT_EQ(value, 77);
        EXPECT_EQ(highlightText(view), "kept");
        // The host reads it back through selector 126.
        int16_t flag = -1;
        colour = -1;
        // Selector 126 reports the flag as 0 or 1, whatever value selector 127 was given.
        ASSERT_EQ(routine<rtas::Routine126>(126)(effectTypeID, host.index, 2, &flag, &colour), 0);
        EXPECT_EQ(flag, c.highlighted ? 1 : 0);
        EXPECT_EQ(colour, c.colour);
    }
    // A control without a control view, and a bad index: nothing changes.
    for (const int32_t control : {1, 3}) {
        // Control 1 has no control view, and control 3 is past the two controls. Both return 0 and
        // leave the highlight on, as the last case left it.
        ASSERT_EQ(routine<rtas::Routine127>(127)(effectTypeID, host.index, control, 1, 1), 0) << control;
        EXPECT_TRUE(view->GetHighlight());
        EXPECT_EQ(highlightText(view), "kept");
    }
    // With views off, the request still returns 0 but does not reach the view, which stays
    // highlighted. Views are switched back on afterwards.
    rtas::setViewsOff(true);
    EXPECT_EQ(routine<rtas::Routine127>(127)(effectTypeID, host.index, 2, 0, 1), 0);
    rtas::setViewsOff(false);
    EXPECT_TRUE(view->GetHighlight());
}

// Flag 0x0201 has a low byte of 1, so it turns the highlight on with colour 2, value 345 and the
// text. Flag 0x0200 turns it off, and the null text clears the text to empty.
TEST(RtasProcessRequests, HostHighlightGivesTheControlViewFlagColourValueAndText)
{
    ViewHost host;
    ASSERT_NE(host.process, nullptr);
    CControlView* view = host.process->view;
    EXPECT_EQ(host.process->SetControlHighlight(2, 0x0201, 2, 345, "Track 3"), 0);
    EXPECT_TRUE(view->GetHighlight());
    int16_t colour = 0;
    int32_t value = 0;
    unsigned char text[256] = {};
    view->GetHighlightInfo(&colour, &value, text);
    EXPECT_EQ(colour, 2);
    EXPECT_EQ(value, 345);
    EXPECT_EQ(highlightText(view), "Track 3");
    EXPECT_EQ(host.process->SetControlHighlight(2, 0x0200, 0, 0, nullptr), 0);
    EXPECT_FALSE(view->GetHighlight());
    EXPECT_EQ(highlightText(view), "");
}

// Selector 46 sets control 2's value. Without the message service, the editor on that control's
// view is updated once per set.
TEST(RtasProcessRequests, AValueSetWithoutTheMessageServiceUpdatesTheControlViewsEditors)
{
    ViewHost host;
    ASSERT_NE(host.process, nullptr);
    RecordingEditor* editor = host.process->editor;
    const int before = editor->updates;
    ASSERT_EQ(routine<rtas::Routine46>(46)(effectTypeID, host.index, 2, 12345), 0);
    EXPECT_EQ(editor->updates, before + 1);
    // Control 1 has no control view; a bad index reaches none.
    ASSERT_EQ(routine<rtas::Routine46>(46)(effectTypeID, host.index, 1, 12345), 0);
    // Index 3 is past the two controls, so no editor is updated.
    host.process->UpdateCustomUIControl(3, 0);
    EXPECT_EQ(editor->updates, before + 1);
}

// The tempo control accepts digits and ':' but not letters. The bypass accepts 'o' and 'O' but not
// 'q'. Indices 0 and 3 report not allowed yet still return 0. allowed starts at 9, so an output
// that was never written would fail.
TEST(RtasProcessRequests, KeysAllowedWhileTypingAValue)
{
    ViewHost host;
    ASSERT_NE(host.process, nullptr);
    struct Case {
        int32_t control;
        char key;
        uint8_t allowed;
    };
    for (const Case c : {Case{2, '7', 1}, Case{2, ':', 1}, Case{2, 'x', 0}, Case{2, 'o', 0}, Case{1, 'o', 1},
                         Case{1, 'O', 1}, Case{1, 'q', 0}, Case{0, '7', 0}, Case{3, '7', 0}}) {
        uint8_t allowed = 9;
        EXPECT_EQ(host.process->IsControlKeyAllowed(c.control, c.key, &allowed), 0);
        EXPECT_EQ(allowed, c.allowed) << c.control << " " << c.key;
    }
}

// The clip flag set on the process is read through selector 149 and cleared through selector 150.
TEST(RtasProcessRequests, ClipByteAnswersTheHostUntilTheIndicatorsAreCleared)
{
    ViewHost host;
    ASSERT_NE(host.process, nullptr);
    host.process->SetClipFlag(1);
    uint8_t clip = 9;
    ASSERT_EQ(routine<rtas::Routine149>(149)(effectTypeID, host.index, &clip), 0);
    EXPECT_EQ(clip, 1);
    ASSERT_EQ(routine<rtas::Routine150>(150)(effectTypeID, host.index), 0);
    EXPECT_EQ(host.process->GetClipFlag(), 0);
}

// This type reports flags 2048. The extra-value setters return 0 for the open process, for index 0
// and for index 99 alike.
TEST(RtasProcessRequests, TypeFlagsAndTheTypesExtraValues)
{
    ViewHost host;
    ASSERT_NE(host.process, nullptr);
    CEffectTypeRTAS* type = host.host.group()->type;
    int32_t flags = 0;
    EXPECT_EQ(type->GetTypeFlags(&flags), 0);
    EXPECT_EQ(flags, 2048);
    // The extra values reach the process; an absent process answers 0, not -7126.
    for (const int32_t index : {host.index, 0, 99}) {
        EXPECT_EQ(type->SetExtraValue1(index, 5), 0) << index;
        EXPECT_EQ(type->SetExtraValue2(index, 5), 0) << index;
    }
}

// A plain TestGroup process is opened through selector 19 and closed through selector 20. Between
// those, the root class's defaults are read through the entry.
TEST(RtasProcessRequests, TheRootProcessAnswersItsOwnDefaultsThroughTheEntry)
{
    rtastest::HostEnvironment host;
    CfBundleRef bundle = CfBundleCreate(RDX_RTAS_PROBE_BUNDLE_DIR);
    ASSERT_NE(bundle, nullptr);
    rtastest::setGroupFactory([] { return new rtastest::TestGroup; });
    ASSERT_EQ(NewMachOPlugIn(bundle), 0);
    const uint32_t type = FourCharCode("Test");
    int32_t index = 0;
    ASSERT_EQ(routine<rtas::Routine19>(19)(type, &index), 0);

    // Chunks: none here.
    uint32_t id = 7;
    // The chunk requests return -7157 and still clear their outputs: an ID of four spaces, a name
    // of length 0 and a size of 0.
    EXPECT_EQ(routine<rtas::Routine63>(63)(type, index, 1, &id), -7157);
    EXPECT_EQ(id, FourCharCode("    "));
    // The name starts as the length-prefixed "abc", so a cleared length byte shows.
    uint8_t name[8] = {3, 'a', 'b', 'c'};
    EXPECT_EQ(routine<rtas::Routine64>(64)(type, index, FourCharCode("elck"), name), -7157);
    EXPECT_EQ(name[0], 0);
    int32_t size = 9;
    EXPECT_EQ(routine<rtas::Routine65>(65)(type, index, FourCharCode("elck"), &size), -7157);
    EXPECT_EQ(size, 0);
    SFicPlugInChunk chunk{};
    chunk.fSize = sizeof chunk;
    EXPECT_EQ(routine<rtas::Routine66>(66)(type, index, FourCharCode("elck"), &chunk), -7157);
    EXPECT_EQ(routine<rtas::Routine67>(67)(type, index, FourCharCode("elck"), &chunk), -7157);
    uint8_t equal = 9;
    // Selector 128 compares the chunk, returns 0 and reports the chunks as not equal.
    EXPECT_EQ(routine<rtas::Routine128>(128)(type, index, &chunk, &equal), 0);
    EXPECT_EQ(equal, 0);

    // Requests that only the effect processes give a meaning: 0.
    char format[16] = {};
    int16_t shortOut = 0;
    int32_t out = 0;
    EXPECT_EQ(routine<rtas::Routine94>(94)(type, index, 0, 0, format), 0);
    EXPECT_EQ(routine<rtas::Routine95>(95)(type, index, 0, 0, format), 0);
    EXPECT_EQ(routine<rtas::Routine96>(96)(type, index, 0, 0, 0, &shortOut), 0);
    EXPECT_EQ(routine<rtas::Routine97>(97)(type, index, 0, 0, 0, 0, format), 0);
    EXPECT_EQ(routine<rtas::Routine102>(102)(type, index, 0, 0), 0);
    EXPECT_EQ(routine<rtas::Routine103>(103)(type, index, 0, 0, &out), 0);
    EXPECT_EQ(routine<rtas::Routine104>(104)(type, index, &out), 0);
    EXPECT_EQ(routine<rtas::Routine105>(105)(type, index, &out), 0);
    EXPECT_EQ(routine<rtas::Routine168>(168)(type, index, nullptr), 0);
    EXPECT_EQ(routine<rtas::Routine169>(169)(type, index, nullptr, nullptr), 0);
    EXPECT_EQ(routine<rtas::Routine170>(170)(type, index, nullptr, nullptr, 0), 0);
    EXPECT_EQ(routine<rtas::Routine173>(173)(type, index), 0);
    SFicPlugInSpec spec{};
    // Selectors 141 and 142 share one signature. Each returns 0 and writes 0 over the 9 placed in
    // out.
    for (const uint32_t selector : {141u, 142u}) {
        out = 9;
        EXPECT_EQ(routine<rtas::Routine141>(selector)(type, index, &spec, 0, &out), 0) << selector;
        EXPECT_EQ(out, 0) << selector;
    }
    out = 9;
    EXPECT_EQ(routine<rtas::Routine145>(145)(type, index, &out), 0);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(routine<rtas::Routine20>(20)(type, index), 0);
    // The process is closed through selector 20 before the plug-in, and the bundle is released
    // last.
    CloseMachOPlugIn();
    CfBundleRelease(bundle);
}
