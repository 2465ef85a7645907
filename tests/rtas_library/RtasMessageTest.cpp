// The process's side of the host's control-surface message service, against the fake DAE.

#include "BundleRegistry.h"
#include "CControlView.h"
#include "CPluginControl_Discrete.h"
#include "CPluginControl_OnOff.h"
#include "Clock.h"
#include "DigiLibAccess.h"
#include "Carbon.h"
#include "HostMessages.h"
#include "MacCore.h"
#include "ProToolsFake.h"
#include "QuickDrawTest.h"
#include "RtasTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// A sent message, decoded field by field.
struct Sent {
    // Name id the message is addressed to, compared with GetControlNameID and ProToolsFakeNameId
    // results.
    int32_t destination;
    uint32_t type;
    uint32_t subtype;
    uint32_t manufacturer;
    uint32_t protocol;
    // Name id the message comes from; for an applied control value it equals the destination.
    int32_t source;
    uint32_t zero1;
    uint32_t zero2;
    // Total length in bytes, header included: 38 with no payload and 42 with one 32-bit value.
    uint16_t size;
    std::vector<uint8_t> payload;
};

// Decodes each message the fake DAE recorded, in send order, from fixed offsets. Fields sit every
// 4 bytes from 0 to 28, the size sits at 36 and the payload starts at 38; bytes 32 to 35 are not
// decoded. A record shorter than 38 bytes gets an empty payload through std::max.
std::vector<Sent> sentMessages()
{
    std::vector<Sent> all;
    for (int32_t i = 0; i < ProToolsFakeSentCount(); ++i) {
        uint8_t bytes[512] = {};
        int32_t size = ProToolsFakeGetSent(i, bytes, sizeof bytes);
        Sent s{};
        std::memcpy(&s.destination, bytes + 0, 4);
        std::memcpy(&s.type, bytes + 4, 4);
        std::memcpy(&s.subtype, bytes + 8, 4);
        std::memcpy(&s.manufacturer, bytes + 12, 4);
        std::memcpy(&s.protocol, bytes + 16, 4);
        std::memcpy(&s.source, bytes + 20, 4);
        std::memcpy(&s.zero1, bytes + 24, 4);
        std::memcpy(&s.zero2, bytes + 28, 4);
        std::memcpy(&s.size, bytes + 36, 2);
        s.payload.assign(bytes + 38, bytes + std::max(size, 38));
        all.push_back(s);
    }
    return all;
}

// Copies with memcpy so the offset need not be aligned; the payload must hold four bytes from that
// offset.
int32_t payload32(const Sent& s, size_t at)
{
    int32_t value = 0;
    std::memcpy(&value, s.payload.data() + at, 4);
    return value;
}

int16_t payload16(const Sent& s, size_t at)
{
    int16_t value = 0;
    std::memcpy(&value, s.payload.data() + at, 2);
    return value;
}

// A test process with two controls, numbered from 1 in the order they are added: 1 is the on/off
// bypass and 2 is the tempo, from 20 to 320 with 120 as default. It records every UI refresh and
// highlight the host's messages cause, so tests can check what Idle dispatched.
class MessageProcess : public rtastest::TestProcess {
public:
    MessageProcess()
    {
        AddControl(new CPluginControl_OnOff(FourCharCode("Byps"), "Master Bypass", 0, true, nullptr, nullptr));
        AddControl(new CPluginControl_Discrete(FourCharCode("Tmpo"), "Tempo", 20, 320, 120, true));
    }
    void UpdateCustomUIControl(int32_t control, int32_t value) override
    {
        refreshed.push_back({control, value});
        // Optional hook run inside each refresh; the tick test uses it to make each message use up
        // time.
        if (onRefresh)
            onRefresh();
    }
    int32_t SetControlHighlight(int32_t control, int16_t flag, int16_t colour, int16_t value, const char* text) override
    {
        highlights.push_back({control, flag, colour, value, text});
        return 0;
    }
    struct Highlight {
        int32_t control;
        int16_t flag, colour, value;
        std::string text;
    };
    std::vector<std::pair<int32_t, int32_t>> refreshed;
    std::vector<Highlight> highlights;
    std::function<void()> onRefresh;
};

// The host with its message service: the fake DAE bound, a task and a server, the probe bundle
// whose resource file the names are reserved in.
struct MessageHost {
    // Binds the fake DAE and creates a server and a task object as the message service. Instance 7
    // is what puts "Inst7" into the process name, and the probe bundle supplies the resource file.
    MessageHost()
    {
        EXPECT_EQ(CDAELibAccess::CreateInstance(), 0);
        server = FicNewServer();
        task = FicNewObject(server, FicFindStandardType(server, 57));
        rtas::setMessageTask(task, server);
        rtas::setInstanceNumber(7);
        bundle = CfBundleCreate(RDX_RTAS_PROBE_BUNDLE_DIR);
        rtas::setBundleRef(bundle);
    }
    ~MessageHost()
    {
        // Undoes each binding before releasing the bundle, so later tests start without a message
        // service.
        rtas::setMessageTask(nullptr, nullptr);
        rtas::setInstanceNumber(0);
        rtas::setBundleRef(nullptr);
        CfBundleRelease(bundle);
    }
    // A message from the host for (process, control).
    static void queue(uint32_t type, uint32_t subtype, const void* payload, size_t size, CProcess* process,
                      int32_t control)
    {
        SHostMessage message{};
        // Build writes the header and payload into message and returns the total length; the token
        // then waits in the fake's queue for Idle, addressed to the given process and control.
        uint16_t total = HostMessage::Build(message, 0, type, subtype, payload, size);
        ProToolsFakeQueueToken(message.bytes, total, process, control);
    }
    // Built before the constructor body runs and destroyed after the destructor body, so the host
    // environment surrounds the message-service setup.
    rtastest::HostEnvironment host;
    FicObject server = nullptr;
    FicObject task = nullptr;
    CfBundleRef bundle = nullptr;
};

TEST(RtasProcess, MessageRecordsNamesAndListeners)
{
    MessageHost host;
    MessageProcess process;
    // EffectInit reserves the process name under the root (parent 0) and each control's name under
    // the process id.
    ASSERT_EQ(process.EffectInit(), 0);
    const int32_t processId = process.GetProcessNameID();
    EXPECT_NE(processId, 0);
    EXPECT_EQ(ProToolsFakeNameId(0, "Plug-Ins/Undefined BaseName/Inst7"), processId);
    const int32_t tempoId = ProToolsFakeNameId(processId, "Tempo");
    EXPECT_NE(tempoId, 0);
    EXPECT_EQ(process.GetControlNameID(2), tempoId);
    EXPECT_EQ(CurResFile(), host.host.hostResourceFile());

    // Three listeners per control for two controls. Listener i belongs to control 1 + i / 3 and
    // has kind i % 3, so listeners 0 to 2 are control 1 and 3 to 5 are control 2.
    ASSERT_EQ(ProToolsFakeListenerCount(), 6);
    const uint32_t kinds[3][2] = {{FourCharCode("CURV"), FourCharCode("CAVL")},
                                  {FourCharCode("GETV"), FourCharCode("CAVL")},
                                  {FourCharCode("SETV"), FourCharCode("CHIL")}};
    for (int32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        ProToolsFakeListener l{};
        ASSERT_EQ(ProToolsFakeGetListener(i, &l), 0);
        const int32_t control = 1 + i / 3;
        EXPECT_EQ(l.nameId, process.GetControlNameID(control));
        EXPECT_EQ(l.type, kinds[i % 3][0]);
        EXPECT_EQ(l.subtype, kinds[i % 3][1]);
        EXPECT_EQ(l.goal, 0);
        EXPECT_EQ(l.critical, 0);
        EXPECT_EQ(l.latest, 1);
        EXPECT_EQ(l.task, host.task);
        EXPECT_EQ(l.taskProcess, static_cast<CProcess*>(&process));
        EXPECT_EQ(l.taskIndex, control);
        EXPECT_EQ(l.protocol, FourCharCode("Ctrl"));
        EXPECT_EQ(l.manufacturer, FourCharCode("DGDN"));
    }

    // An applied value: stored, reported as 'CURV'/'CAVL' (size 42), counted.
    EXPECT_EQ(process.ApplyControlValue(2, 1234), 0);
    std::vector<Sent> sent = sentMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].destination, tempoId);
    EXPECT_EQ(sent[0].source, tempoId);
    EXPECT_EQ(sent[0].type, FourCharCode("CURV"));
    EXPECT_EQ(sent[0].subtype, FourCharCode("CAVL"));
    EXPECT_EQ(sent[0].manufacturer, FourCharCode("DGDN"));
    EXPECT_EQ(sent[0].protocol, FourCharCode("Ctrl"));
    EXPECT_EQ(sent[0].zero1, 0u);
    EXPECT_EQ(sent[0].zero2, 0u);
    // 42 is the 38-byte header plus the 4-byte value.
    EXPECT_EQ(sent[0].size, 42);
    EXPECT_EQ(payload32(sent[0], 0), 1234);
    int32_t value = 0, changes = 0;
    process.GetControlValue(2, &value);
    EXPECT_EQ(value, 1234);
    process.GetChangeCount(&changes);
    EXPECT_EQ(changes, 1);

    // A send failure is the answer.
    ProToolsFakeSetDispatchResult(-9);
    // The fake's dispatch result -9 comes back from ApplyControlValue; it is reset to 0 so later
    // sends succeed.
    EXPECT_EQ(process.ApplyControlValue(1, 1), -9);
    ProToolsFakeSetDispatchResult(0);

    // FreeResources drops every listener and reserved name and clears the process name id, leaving
    // the host's resource file current.
    ASSERT_EQ(process.FreeResources(), 0);
    EXPECT_EQ(ProToolsFakeListenerCount(), 0);
    EXPECT_EQ(ProToolsFakeNamesReserved(), 0);
    EXPECT_EQ(process.GetProcessNameID(), 0);
    EXPECT_EQ(CurResFile(), host.host.hostResourceFile());
}

TEST(RtasProcess, TouchesSendOnceAndReleaseOnTheLast)
{
    MessageHost host;
    MessageProcess process;
    ASSERT_EQ(process.EffectInit(), 0);
    const int32_t id = process.GetControlNameID(1);
    // Of two touches and one release, only the first touch sends; the count stays above zero, so
    // no release goes out yet.
    process.TouchControl(1);
    process.TouchControl(1);
    process.ReleaseControl(1);
    std::vector<Sent> sent = sentMessages();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].destination, id);
    EXPECT_EQ(sent[0].type, FourCharCode("SETV"));
    EXPECT_EQ(sent[0].subtype, FourCharCode("CTCH"));
    // 44 is the header plus a 16-bit flag and a 32-bit value; flag 1 at offset 0 marks the touch.
    EXPECT_EQ(sent[0].size, 44);
    EXPECT_EQ(payload16(sent[0], 0), 1);
    EXPECT_EQ(payload32(sent[0], 2), 1);
    // The attention request goes to the name for the empty path under the root and has no payload,
    // hence size 38.
    EXPECT_EQ(sent[1].destination, ProToolsFakeNameId(0, ""));
    EXPECT_EQ(sent[1].subtype, FourCharCode("GIAC"));
    EXPECT_EQ(sent[1].size, 38);
    EXPECT_EQ(process.GetTouchCount(1), 1);

    // This release brings the count to zero, so the release with flag 0 is sent.
    process.ReleaseControl(1);
    sent = sentMessages();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].subtype, FourCharCode("CTCH"));
    EXPECT_EQ(payload16(sent[2], 0), 0);
    // A release without a touch sends nothing and keeps the count at 0.
    process.ReleaseControl(1);
    EXPECT_EQ(ProToolsFakeSentCount(), 3);
    EXPECT_EQ(process.GetTouchCount(1), 0);

    // Setting asks the host: touch, attention, 'SETV'/'CAVL', release; the value waits for it.
    ProToolsFakeClearSent();
    int32_t before = 0;
    process.GetControlValue(2, &before);
    // SetControlValue only asks the host: neither the stored value nor the UI refresh changes
    // until the host answers.
    EXPECT_EQ(process.SetControlValue(2, 200), 0);
    sent = sentMessages();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[2].type, FourCharCode("SETV"));
    EXPECT_EQ(sent[2].subtype, FourCharCode("CAVL"));
    EXPECT_EQ(payload32(sent[2], 0), 200);
    EXPECT_EQ(payload16(sent[3], 0), 0);
    int32_t value = 0;
    process.GetControlValue(2, &value);
    EXPECT_EQ(value, before);
    EXPECT_TRUE(process.refreshed.empty());
    process.FreeResources();
}

TEST(RtasProcess, BadIndicesSendAndTouchNothingWithTheMessageTask)
{
    MessageHost host;
    MessageProcess process;
    ASSERT_EQ(process.EffectInit(), 0);
    for (int32_t bad : {0, 3, 1000000}) {
        SCOPED_TRACE(bad);
        // Outputs start at 9, so a zero sum shows that every getter cleared its output.
        int16_t automatable = 9;
        int32_t steps = 9, value = 9;
        EXPECT_EQ(process.IsControlAutomatable(bad, &automatable), 0);
        EXPECT_EQ(process.GetControlNumSteps(bad, &steps), 0);
        EXPECT_EQ(process.GetControlValue(bad, &value), 0);
        EXPECT_EQ(automatable + steps + value, 0);
        EXPECT_EQ(process.SetControlValue(bad, 5), 0);
        EXPECT_EQ(process.ApplyControlValue(bad, 5), 0);
        EXPECT_EQ(process.ApplyControlIncrement(bad, 5), 0);
        EXPECT_EQ(process.TouchControl(bad), 0);
        EXPECT_EQ(process.ReleaseControl(bad), 0);
        EXPECT_EQ(process.GetTouchCount(bad), 0);
    }
    EXPECT_EQ(ProToolsFakeSentCount(), 0);
    int32_t changes = 0;
    process.GetChangeCount(&changes);
    // Each bad index adds two to the change count: 2 times 3 indices.
    EXPECT_EQ(changes, 2 * 3);
    process.FreeResources();
}

TEST(RtasProcess, IdleAnswersTheHostsMessages)
{
    MessageHost host;
    MessageProcess process;
    ASSERT_EQ(process.EffectInit(), 0);
    // Stores 250 so the queued 'GETV' request has a known answer; the 'CURV' sent now is cleared.
    process.ApplyControlValue(2, 250);
    ProToolsFakeClearSent();

    MessageHost::queue(HostMessage::get, HostMessage::controlValue, nullptr, 0, &process, 2);
    // Record layout: flag at 0, value at 2, text from 4 up to a null, colour at 16.
    uint8_t highlight[18] = {};
    const int16_t flag = 1, value = 5, colour = 3;
    std::memcpy(highlight + 0, &flag, 2);
    std::memcpy(highlight + 2, &value, 2);
    std::memcpy(highlight + 4, "Hi", 3);
    std::memcpy(highlight + 16, &colour, 2);
    MessageHost::queue(HostMessage::set, HostMessage::highlight, highlight, sizeof highlight, &process, 1);
    // A short record: the text ends with the record, the colour beyond it reads 0.
    uint8_t shortHighlight[10] = {0, 0, 0, 0, 'A', 'B', 'C', 'D', 'E', 'F'};
    MessageHost::queue(HostMessage::set, HostMessage::highlight, shortHighlight, sizeof shortHighlight, &process, 2);
    const int32_t fromHost = 77;
    MessageHost::queue(HostMessage::current, HostMessage::controlValue, &fromHost, 4, &process, 1);
    ProToolsFakeCounts before{};
    ProToolsFakeGetCounts(&before);

    // Idle runs under the fake clock, so its time limit does not depend on real time.
    platform::runloop::ScopedFakeClock clock;
    // One Idle handles all four tokens. The 'GETV' answer is the only send, the highlights are
    // recorded in queue order, and the value 77 refreshes control 1 without a reply.
    EXPECT_EQ(process.Idle(), 0);
    std::vector<Sent> sent = sentMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, FourCharCode("CURV"));
    EXPECT_EQ(sent[0].subtype, FourCharCode("CAVL"));
    EXPECT_EQ(sent[0].destination, process.GetControlNameID(2));
    EXPECT_EQ(payload32(sent[0], 0), 250);
    ASSERT_EQ(process.highlights.size(), 2u);
    EXPECT_EQ(process.highlights[1].control, 2);
    EXPECT_EQ(process.highlights[1].text, "ABCDEF");
    EXPECT_EQ(process.highlights[1].colour, 0);
    EXPECT_EQ(process.highlights[0].control, 1);
    EXPECT_EQ(process.highlights[0].flag, 1);
    EXPECT_EQ(process.highlights[0].value, 5);
    EXPECT_EQ(process.highlights[0].colour, 3);
    EXPECT_EQ(process.highlights[0].text, "Hi");
    EXPECT_EQ(process.refreshed, (std::vector<std::pair<int32_t, int32_t>>{{1, 77}}));
    EXPECT_EQ(ProToolsFakeTokensDone(), 4);
    ProToolsFakeCounts after{};
    ProToolsFakeGetCounts(&after);
    // Idle also passes one idle call on to the fake host.
    EXPECT_EQ(after.idleCalls, before.idleCalls + 1);
    process.FreeResources();
}

TEST(RtasProcess, IdleStopsAfterTwoTicks)
{
    MessageHost host;
    MessageProcess process;
    ASSERT_EQ(process.EffectInit(), 0);
    platform::runloop::ScopedFakeClock clock;
    clock.advance(1000);
    // Each message takes exactly one tick.
    process.onRefresh = [&] {
        // Advances the clock until the tick count changes, so each refresh costs exactly one tick.
        const uint32_t start = TickCount();
        while (TickCount() == start)
            clock.advance(1);
    };
    const int32_t value = 1;
    for (int i = 0; i < 5; ++i)
        MessageHost::queue(HostMessage::current, HostMessage::controlValue, &value, 4, &process, 1);
    // Idle stops once two ticks have passed: two refreshes use them, leaving three of the five
    // tokens queued.
    process.Idle();
    EXPECT_EQ(ProToolsFakeTokensDone(), 2);
    EXPECT_EQ(ProToolsFakeTokensQueued(), 3);

    // Without the task Idle leaves the queue alone.
    rtas::setMessageTask(nullptr, nullptr);
    process.Idle();
    EXPECT_EQ(ProToolsFakeTokensQueued(), 3);
    rtas::setMessageTask(host.task, host.server);
    process.FreeResources();
}

// The message process with an editor of its tempo control (control 2) in its window.
class EditedProcess : public MessageProcess {
public:
    // Places an enabled editor bound to a control view with the tempo's code, in a rectangle that
    // holds the click point (20, 20).
    CPlugInView* CreateCustomView() override
    {
        auto* root = new CPlugInView;
        root->SetRect({0, 0, 100, 200});
        auto* view = new CProcessControlView;
        view->SetID(FourCharCode("Tmpo"));
        root->AddSubView(view, false);
        auto* editor = new CControlEditor;
        editor->SetControlViewID(FourCharCode("Tmpo"));
        editor->SetRect({10, 10, 50, 50});
        editor->SetEnabled(true);
        root->AddSubView(editor, false);
        return root;
    }
};

// An Option-click as the host's window receives it (a Carbon mouse event with the Option key in
// its modifiers, turned into the event record the host hands the process) sets the control's
// default value: the host is sent one touch, the value and one release, in that order (with the
// host's message service the value is the host's to apply).
TEST(RtasControlView, OptionClickFromTheHostSetsTheDefaultBetweenOneTouchAndOneRelease)
{
    MessageHost host;
    EditedProcess process;
    ASSERT_EQ(process.EffectInit(), 0);
    CGrafPtr port = QDNewOffscreenPort(200, 100);
    ASSERT_EQ(process.SetView(port), 0);
    // Index 250 on a 0 to 300 scale, asserted below to differ from the default, so setting the
    // default is visible.
    ASSERT_EQ(process.ApplyControlValue(2, IndexToControlValue(250, 0, 300)), 0);
    int32_t defaultValue = 0;
    process.GetControlDefaultValue(2, &defaultValue);
    ASSERT_NE(defaultValue, IndexToControlValue(250, 0, 300));
    const int32_t tempoId = process.GetControlNameID(2);

    struct Click {
        UInt32 modifiers;
        bool setsDefault;
    };
    // The first two modifier sets are expected to set the default and the third not; all three
    // still touch, ask for attention and release.
    for (const Click& c : {Click{0x0800, true}, Click{0x0800 | 0x0200, true}, Click{0x0100, false}}) {
        SCOPED_TRACE(c.modifiers);
        ASSERT_EQ(process.ApplyControlValue(2, IndexToControlValue(250, 0, 300)), 0);
        ProToolsFakeClearSent();
        EventRef mouse = nullptr;
        ASSERT_EQ(CreateEvent(nullptr, FourCharCode("mous"), 1, 0, 0, &mouse), 0);
        const HIPoint where{20, 20};
        SetEventParameter(mouse, FourCharCode("mous"), FourCharCode("hipt"), sizeof where, &where);
        SetEventParameter(mouse, FourCharCode("kmod"), FourCharCode("magn"), sizeof c.modifiers, &c.modifiers);
        EventRecord record{};
        // Converts the Carbon event into the event record the host hands the process; the record's
        // point also becomes MacCore's mouse position.
        ASSERT_TRUE(ConvertEventRefToEventRecord(mouse, &record));
        ReleaseEvent(mouse);
        MacCoreSetMouse(record.where, false);
        EXPECT_EQ(process.MouseDown(&record), 0);

        std::vector<std::string> seen;
        for (const Sent& s : sentMessages()) {
            // Every message except the attention request must be addressed to the tempo control.
            EXPECT_EQ(s.destination, s.subtype == HostMessage::gainAttention ? s.destination : tempoId);
            if (s.subtype == HostMessage::touch)
                seen.push_back("touch " + std::to_string(payload16(s, 0)));
            else if (s.subtype == HostMessage::gainAttention)
                seen.push_back("attention");
            else if (s.type == HostMessage::set && s.subtype == HostMessage::controlValue)
                seen.push_back("set " + std::to_string(payload32(s, 0)));
        }
        int32_t value = 0;
        process.GetControlValue(2, &value);
        if (c.setsDefault) {
            EXPECT_EQ(seen, (std::vector<std::string>{"touch 1", "attention", "set " + std::to_string(defaultValue),
                                                      "touch 0"}));
        } else {
            EXPECT_EQ(seen, (std::vector<std::string>{"touch 1", "attention", "touch 0"}));
            EXPECT_EQ(value, IndexToControlValue(250, 0, 300));
        }
    }
    // The view is detached before FreeResources and the port is disposed after; input is reset so
    // no key or mouse state reaches other tests.
    process.SetView(nullptr);
    ASSERT_EQ(process.FreeResources(), 0);
    QDDisposeOffscreenPort(port);
    MacCoreResetInput();
}

} // namespace
