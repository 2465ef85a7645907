// The process's control-view requests and control queries as the host makes them, through the
// library's routine entry.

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

class RecordingEditor : public CControlEditor {
public:
    void UpdateFromControl() override { ++updates; }
    int updates = 0;
};

// Control 1 the bypass, control 2 'Tmpo' (20 to 320) shown by a control view of that id with
// one editor.
class ViewEffectProcess : public rtastest::TestEffectProcess {
public:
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
    CProcessControlView* view = nullptr;
    RecordingEditor* editor = nullptr;
};

CProcess* createViewProcess() { return new ViewEffectProcess; }

struct ViewHost {
    ViewHost()
        : host(new rtastest::TestEffectGroup([](CEffectTypeRTAS& type) { type.SetProcessCreator(&createViewProcess); }))
    {
        rtastest::processDefinition() = [](rtastest::TestEffectProcess& p) {
            p.AddControl(new CPluginControl_OnOff(FourCharCode("bypa"), "Bypass", 0, true, nullptr, nullptr));
            p.SetMasterBypassControlIndex(1);
            p.AddControl(new CPluginControl_Discrete(FourCharCode("Tmpo"), "Tempo", 20, 320, 120, true));
        };
        EXPECT_EQ(host.result, 0);
        process = dynamic_cast<ViewEffectProcess*>(host.open(&index));
        EXPECT_NE(process, nullptr);
    }
    rtastest::EffectHost host;
    int32_t index = 0;
    ViewEffectProcess* process = nullptr;
};

std::string highlightText(CControlView* view)
{
    int16_t colour = 0;
    int32_t value = 0;
    unsigned char text[256] = {};
    view->GetHighlightInfo(&colour, &value, text);
    return reinterpret_cast<const char*>(text);
}

} // namespace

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
        ASSERT_EQ(routine<rtas::Routine126>(126)(effectTypeID, host.index, 2, &flag, &colour), 0);
        EXPECT_EQ(flag, c.highlighted ? 1 : 0);
        EXPECT_EQ(colour, c.colour);
    }
    // A control without a control view, and a bad index: nothing changes.
    for (const int32_t control : {1, 3}) {
        ASSERT_EQ(routine<rtas::Routine127>(127)(effectTypeID, host.index, control, 1, 1), 0) << control;
        EXPECT_TRUE(view->GetHighlight());
        EXPECT_EQ(highlightText(view), "kept");
    }
    rtas::setViewsOff(true);
    EXPECT_EQ(routine<rtas::Routine127>(127)(effectTypeID, host.index, 2, 0, 1), 0);
    rtas::setViewsOff(false);
    EXPECT_TRUE(view->GetHighlight());
}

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
    host.process->UpdateCustomUIControl(3, 0);
    EXPECT_EQ(editor->updates, before + 1);
}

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
