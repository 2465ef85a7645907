/*
 * Exercises AUWrapComponent, which presents a VST plug-in bundle as an Audio Unit. The tests cover
 * property info, reads and writes with their scope, element and size checks, sample-rate and
 * format validation, listeners and posted events, connections and render callbacks, parameter
 * mapping driven by the bundle's parameter file, and construction failures. FixtureUnit writes the
 * parameter and factory-preset files into the fixture bundle's Resources folder before building
 * the component, because construction fails without them. It turns the notification log on only
 * after construction. statusOf reduces each call to a single status code so that cases compare
 * integers. Two tests use the built plug-in and skip without installed data.
 */
#include "AUWrapComponent.h"
#include "AUWrapException.h"
#include "AuParameters.h"
#include "ComponentManager.h"
#include "FixtureBundle.h"
#include "MainPath.h"
#include "Notifications.h"
#include "PinnedLibraries.h"
#include "UnitProperties.h"
#include "VstOpcodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>

using autest::FixtureBundle;
using autest::floatFormat;
using namespace platform::component;
namespace cf = platform::cf;
namespace fs = std::filesystem;

// Huge slice sizes must fail as allocations, not end the sanitized test program.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}

// Applies the same option to the thread-sanitizer build, so a huge slice size surfaces as
// kMemFullErr there too.
extern "C" const char* __tsan_default_options()
{
    return "allocator_may_return_null=1";
}

namespace {

constexpr uint32_t kMusicDevice = 0x61756D75;  // 'aumu'
// The identity every FixtureUnit is registered under.
const aupreset::ComponentIdentity kFixtureIdentity{kMusicDevice, 0x66697874, 0x54657374};  // 'fixt', 'Test'
const std::string kFixtureName = "Test: Fixture";

// A header line followed by tab-separated rows. The ids are 0, 1 and 3, so the parameter list
// reads {0, 1, 3} and id 2 has no row. Level spans 0 to 100 with a default of 50. Mode lists three
// value names, A|B|C, which makes its value-strings property a three-entry list.
const std::string kFixtureParameters = "Index\tName\tMinimum\tMaximum\tDisplay\tUnit\tDefault\n"
                                       "0\tLevel\t0\t100\t=\tdB\t50\n"
                                       "1\tMode\t0\t2\tA|B|C\t-\t0\n"
                                       "3\tOn\t0\t1\tb\t-\t1\n";

// Turns a thrown MacOSException into its status and a normal return into kNoErr. Any other
// exception still propagates.
int32_t statusOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const MacOSException& failure) {
        return failure.status();
    }
    return kNoErr;
}


// What the listeners heard, as (id, scope, element).
struct Heard {
    std::vector<std::vector<uint32_t>> calls;
    // userData is the Heard object given at registration. Each call appends (id, scope, element)
    // in the order it arrives.
    static void listener(void* userData, AudioUnitInstance, uint32_t id, uint32_t scope, uint32_t element)
    {
        static_cast<Heard*>(userData)->calls.push_back({id, scope, element});
    }
};

// Keeps only property-change events from the log, dropping parameter events and listener records,
// so that checks see property announcements alone.
std::vector<std::vector<uint32_t>> propertyEvents()
{
    std::vector<std::vector<uint32_t>> events;
    for (const auto& n : notificationLog()) {
        if (n.kind == Notification::Kind::Event && n.event.eventType == kEventPropertyChange)
            events.push_back({n.event.argument.id, n.event.argument.scope, n.event.argument.element});
    }
    return events;
}

// A fixture component: the fixture plug-in in a bundle with its parameter file.
struct FixtureUnit {
    // setUp changes the fixture plug-in's control before anything reads it. Passing this makes the
    // FixtureUnit's address the instance that notifications report, as
    // PlugInEditsBecomeNotifications checks.
    explicit FixtureUnit(const std::function<void(FixtureControl&)>& setUp = nullptr, const AWConfig& config = AWConfig{}, int32_t quirk = 0)
    {
        fixture = std::make_unique<FixtureBundle>();
        if (setUp)
            setUp(*fixture->control());
        fs::create_directories(fixture->folder() + "/Contents/Resources");
        testfiles::writeText(fixture->folder() + "/Contents/Resources/AWParameters.txt", kFixtureParameters);
        testfiles::writeText(fixture->folder() + "/Contents/Resources/AWFactoryPresets.txt", "");
        unit = std::make_unique<AUWrapComponent>(this, fixture->bundle(), config, kFixtureIdentity, kFixtureName, quirk);
        // Logging starts only after construction, so nothing the constructor announced is ever
        // recorded.
        keepNotificationLog(true);
    }
    // The unit is destroyed while logging is still on. Logging is then turned off, so no log is
    // kept between tests.
    ~FixtureUnit()
    {
        unit.reset();
        keepNotificationLog(false);
    }
    FixtureControl& control() { return *fixture->control(); }

    std::unique_ptr<FixtureBundle> fixture;
    std::unique_ptr<AUWrapComponent> unit;
};

} // namespace

TEST(AUWrapProperty, InfoOfEachProperty)
{
    // Tail size, soft bypass and the vendor extension make TailTime, BypassEffect and the
    // string/value conversion properties available. The plain unit below shows them missing
    // without these features.
    FixtureUnit fixture([](FixtureControl& c) {
        c.inputs = 2;
        c.tailSize = 441;
        c.softBypass = true;
        c.vendorExtension = true;
    });
    AUWrapComponent& unit = *fixture.unit;
    struct InfoCase {
        const char* name;
        uint32_t id, scope, element;
        int32_t status;
        bool writable;
        uint32_t size;
    };
    // Scopes are 0 for global, 1 for input and 2 for output. ParameterList has size 12, which is
    // three 4-byte ids. ParameterInfo element 3 exists because 3 is a row id, while element 4 is
    // not. Only Mode (element 1) has value strings, so element 0 gets kInvalidParameter.
    // FactoryPresets is absent because the preset file is empty. Pointer-sized results such as
    // ElementName report 8 bytes.
    const InfoCase cases[] = {
        {"ClassInfo", 0, 0, 0, kNoErr, true, 8},
        {"ClassInfo on output", 0, 2, 0, kInvalidScope, false, 0},
        {"MakeConnection", 1, 1, 0, kNoErr, true, 16},
        {"MakeConnection on output", 1, 2, 0, kInvalidScope, false, 0},
        {"MakeConnection past the buses", 1, 1, 1, kInvalidElement, false, 0},
        {"SampleRate global", 2, 0, 0, kNoErr, true, 8},
        {"SampleRate of a bus past the end", 2, 2, 1, kInvalidElement, false, 0},
        {"SampleRate in scope 4", 2, 4, 0, kInvalidScope, false, 0},
        {"ParameterList", 3, 0, 0, kNoErr, false, 12},
        {"ParameterList, input scope", 3, 1, 0, kNoErr, false, 0},
        {"ParameterInfo", 4, 0, 3, kNoErr, false, 104},
        {"ParameterInfo past the parameters", 4, 0, 4, kInvalidElement, false, 0},
        {"StreamFormat", 8, 1, 0, kNoErr, true, 40},
        {"ElementCount", 11, 1, 0, kNoErr, false, 4},
        {"Latency", 12, 0, 0, kNoErr, false, 8},
        {"Latency on output", 12, 2, 0, kInvalidScope, false, 0},
        {"SupportedNumChannels", 13, 0, 0, kNoErr, false, 4},
        {"MaximumFramesPerSlice", 14, 0, 0, kNoErr, true, 4},
        {"ParameterValueStrings", 16, 0, 1, kNoErr, false, 8},
        {"ParameterValueStrings without a list", 16, 0, 0, kInvalidParameter, false, 0},
        {"TailTime", 20, 0, 0, kNoErr, false, 8},
        {"BypassEffect", 21, 0, 0, kNoErr, true, 4},
        {"LastRenderError", 22, 0, 0, kNoErr, false, 4},
        {"SetRenderCallback", 23, 1, 0, kNoErr, true, 16},
        {"FactoryPresets, none in the file", 24, 0, 0, kInvalidProperty, false, 0},
        {"CurrentPreset", 28, 0, 0, kNoErr, true, 16},
        {"PresentPreset", 36, 0, 0, kNoErr, true, 16},
        {"PresentPreset on input", 36, 1, 0, kInvalidScope, false, 0},
        {"CocoaUI", 31, 0, 0, kNoErr, false, 16},
        {"HostCallbacks", 27, 0, 0, kNoErr, true, 32},
        {"ElementName", 30, 2, 0, kNoErr, false, 8},
        {"ElementName global", 30, 0, 0, kInvalidScope, false, 0},
        {"ParameterStringFromValue", 33, 0, 0, kNoErr, false, 24},
        {"ParameterValueFromString", 38, 0, 0, kNoErr, false, 24},
        {"InstrumentCount", 1000, 0, 0, kNoErr, false, 4},
        {"an unknown id", 9999, 0, 0, kInvalidProperty, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AUWrapComponent::PropertyInfo info;
        // writable and normalSize are compared only when the call succeeded.
        EXPECT_EQ(statusOf([&] { info = unit.getPropertyInfo(c.id, c.scope, c.element); }), c.status);
        if (c.status == kNoErr) {
            EXPECT_EQ(info.writable, c.writable);
            EXPECT_EQ(info.normalSize, c.size);
        }
    }
    // Offered only when the plug-in has the feature.
    FixtureUnit plain;
    EXPECT_EQ(statusOf([&] { plain.unit->getPropertyInfo(kPropertyTailTime, 0, 0); }), kInvalidProperty);
    EXPECT_EQ(statusOf([&] { plain.unit->getPropertyInfo(kPropertyBypassEffect, 0, 0); }), kInvalidProperty);
    EXPECT_EQ(statusOf([&] { plain.unit->getPropertyInfo(kPropertyParameterStringFromValue, 0, 0); }), kInvalidProperty);
    // Without pin properties the buses have no names, so ElementName is not offered at all.
    FixtureUnit unnamed([](FixtureControl& c) { c.answerPins = false; });
    EXPECT_EQ(statusOf([&] { unnamed.unit->getPropertyInfo(kPropertyElementName, 2, 0); }), kInvalidProperty);
}

TEST(AUWrapProperty, SizesNullDataAndReadOnlyProperties)
{
    FixtureUnit fixture;
    AUWrapComponent& unit = *fixture.unit;
    uint32_t size = 1000;
    // Null data returns only the size: 40 bytes for a stream description.
    unit.getProperty(kPropertyStreamFormat, kScopeOutput, 0, nullptr, size);
    EXPECT_EQ(size, 40u);
    // Without data only the minimum size: a preset's number alone.
    for (uint32_t id : {kPropertyCurrentPreset, kPropertyPresentPreset}) {
        size = 1000;
        unit.getProperty(id, kScopeGlobal, 0, nullptr, size);
        EXPECT_EQ(size, 4u) << id;
    }
    double rate = 0.0;
    size = 4;
    // A 4-byte buffer cannot hold the double rate, so the read is refused rather than truncated.
    EXPECT_EQ(statusOf([&] { unit.getProperty(kPropertySampleRate, 0, 0, &rate, size); }), kInvalidPropertyValue);
    const double latency = 1.0;
    // Latency is read-only: setting it reports kInvalidProperty, not a bad value.
    EXPECT_EQ(statusOf([&] { unit.setProperty(kPropertyLatency, 0, 0, &latency, 8); }), kInvalidProperty);
    const double newRate = 48000.0;
    EXPECT_EQ(statusOf([&] { unit.setProperty(kPropertySampleRate, 0, 0, &newRate, 4); }), kInvalidPropertyValue);

    // HostCallbacks: fewer bytes than the record are taken over a zeroed record, and read back so.
    HostCallbacks callbacks{};
    callbacks.hostUserData = &unit;
    // Any non-null address will do here. Only the first 8 bytes are set, which cover hostUserData
    // alone, so this pointer must read back as null.
    callbacks.beatAndTempoProc = &size;
    unit.setProperty(kPropertyHostCallbacks, 0, 0, &callbacks, 8);
    HostCallbacks back{};
    // The 0xEE fill proves that the unit writes the zeroed field itself rather than leaving the
    // caller's bytes in place.
    std::memset(&back, 0xEE, sizeof back);
    size = sizeof back;
    unit.getProperty(kPropertyHostCallbacks, 0, 0, &back, size);
    EXPECT_EQ(size, 32u);
    EXPECT_EQ(back.hostUserData, &unit);
    EXPECT_EQ(back.beatAndTempoProc, nullptr);
    // A short buffer gets only as many bytes as it asks for, and size reports 8.
    size = 8;
    std::memset(&back, 0, sizeof back);
    unit.getProperty(kPropertyHostCallbacks, 0, 0, &back, size);
    EXPECT_EQ(size, 8u);
    // Only the first set was announced, once, as HostCallbacks on global element 0.
    EXPECT_EQ(propertyEvents(), (std::vector<std::vector<uint32_t>>{{27, 0, 0}}));
    clearNotificationLog();
    // Setting the same record again is not a change, so it posts no event.
    unit.setProperty(kPropertyHostCallbacks, 0, 0, &callbacks, 8);
    EXPECT_TRUE(propertyEvents().empty());
}

TEST(AUWrapProperty, NotificationsAreKeptOnlyWhileATestKeepsThem)
{
    FixtureUnit fixture;
    HostCallbacks callbacks{};
    // Overrides the on switch set by FixtureUnit's constructor.
    keepNotificationLog(false);
    for (int i = 1; i <= 100; ++i) {
        // Every value differs from the one before, so each set would have been announced if
        // logging were on.
        callbacks.hostUserData = reinterpret_cast<void*>(uintptr_t(i));  // each a change, each announced
        fixture.unit->setProperty(kPropertyHostCallbacks, 0, 0, &callbacks, sizeof callbacks);
    }
    EXPECT_TRUE(notificationLog().empty()) << "a process that reads no log keeps none";
    keepNotificationLog(true);
    callbacks.hostUserData = nullptr;
    fixture.unit->setProperty(kPropertyHostCallbacks, 0, 0, &callbacks, sizeof callbacks);
    EXPECT_EQ(propertyEvents(), (std::vector<std::vector<uint32_t>>{{27, 0, 0}}));
}

TEST(AUWrapProperty, SampleRatesAndFormats)
{
    FixtureUnit fixture;
    AUWrapComponent& unit = *fixture.unit;
    // The journal is cleared so that the check below sees only calls made by the same-rate set.
    fixture.control().journal->clear();
    const double same = 44100.0;
    // 44100 is already the rate, so neither an event nor a plug-in call follows.
    unit.setProperty(kPropertySampleRate, 0, 0, &same, 8);
    EXPECT_TRUE(propertyEvents().empty());
    EXPECT_TRUE(fixture.control().journal->empty());
    // Each bad rate is refused on both paths, with different statuses: kInvalidPropertyValue as a
    // sample rate and kFormatNotSupported inside a format. The unit's rate is left at 44100 either
    // way.
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(statusOf([&] { unit.setProperty(kPropertySampleRate, 0, 0, &bad, 8); }), kInvalidPropertyValue);
        const StreamDescription format = floatFormat(2, bad);
        EXPECT_EQ(statusOf([&] { unit.setProperty(kPropertyStreamFormat, kScopeOutput, 0, &format, 40); }), kFormatNotSupported);
        EXPECT_EQ(unit.sampleRate(), 44100.0);
    }
    // A one-channel format on the stereo output bus is refused when mono IO is off.
    const StreamDescription mono = floatFormat(1, 44100.0);
    EXPECT_EQ(statusOf([&] { unit.setProperty(kPropertyStreamFormat, kScopeOutput, 0, &mono, 40); }), kFormatNotSupported);
    StreamDescription interleaved = floatFormat(2, 44100.0);
    interleaved.formatFlags &= ~kFormatFlagIsNonInterleaved;
    EXPECT_EQ(statusOf([&] { unit.setProperty(kPropertyStreamFormat, kScopeOutput, 0, &interleaved, 40); }), kFormatNotSupported);

    const StreamDescription faster = floatFormat(2, 96000.0);
    // The format's new rate is passed on to the plug-in. The event announces SampleRate (id 2) on
    // output element 0, not StreamFormat.
    unit.setProperty(kPropertyStreamFormat, kScopeOutput, 0, &faster, 40);
    EXPECT_EQ(unit.sampleRate(), 96000.0);
    EXPECT_EQ(fixture.control().journal->back(), "setSampleRate(96000)");
    EXPECT_EQ(propertyEvents(), (std::vector<std::vector<uint32_t>>{{2, 2, 0}}));
    StreamDescription read{};
    uint32_t size = sizeof read;
    unit.getProperty(kPropertyStreamFormat, kScopeOutput, 0, &read, size);
    EXPECT_EQ(read.sampleRate, 96000.0);
    EXPECT_EQ(read.channelsPerFrame, 2u);

    // With canDoMonoIO set, the same mono format is accepted and the bus has one active channel.
    AWConfig monoIO;
    monoIO.canDoMonoIO = true;
    FixtureUnit withMono(nullptr, monoIO);
    withMono.unit->setProperty(kPropertyStreamFormat, kScopeOutput, 0, &mono, 40);
    EXPECT_EQ(withMono.unit->getActiveOutputChannels(0), 1);
}

// The unit takes the rates the plug-in follows, 8 kHz to 768 kHz, and refuses every other one
// before it reaches the plug-in: as the sample rate (invalid value) and in a stream format (a
// format not supported).
TEST(AUWrapProperty, SampleRatesOutsideThePlugInsRangeAreRefused)
{
    struct Case {
        double rate;
        bool accepted;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {{1e300, false}, {inf, false}, {-inf, false}, {std::numeric_limits<double>::quiet_NaN(), false},
                          {0.0, false},   {-1.0, false}, {7999.0, false}, {7999.999, false}, {8000.0, true},
                          {768000.0, true}, {768000.001, false}, {768001.0, false}};
    FixtureUnit fixture;
    AUWrapComponent& unit = *fixture.unit;
    const double start = 44100.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        for (const bool asFormat : {false, true}) {
            SCOPED_TRACE(asFormat ? "stream format" : "sample rate");
            // Each attempt starts from 44100 with an empty journal, so an accepted rate produces
            // exactly one plug-in call and a refused one produces none.
            unit.setProperty(kPropertySampleRate, 0, 0, &start, 8);
            fixture.control().journal->clear();
            const StreamDescription format = floatFormat(2, c.rate);
            const int32_t status = statusOf([&] {
                if (asFormat)
                    unit.setProperty(kPropertyStreamFormat, kScopeOutput, 0, &format, 40);
                else
                    unit.setProperty(kPropertySampleRate, 0, 0, &c.rate, 8);
            });
            if (c.accepted) {
                EXPECT_EQ(status, kNoErr);
                EXPECT_EQ(unit.sampleRate(), c.rate);
                EXPECT_EQ(fixture.control().journal->size(), 1u);
            } else {
                EXPECT_EQ(status, asFormat ? kFormatNotSupported : kInvalidPropertyValue);
                EXPECT_EQ(unit.sampleRate(), start);
                EXPECT_TRUE(fixture.control().journal->empty()) << "the plug-in hears nothing";
            }
        }
    }
}

TEST(AUWrapProperty, ListenersInRegistrationOrderInsteadOfEvents)
{
    FixtureUnit fixture;
    AUWrapComponent& unit = *fixture.unit;
    Heard first;
    Heard second;
    // first listens to MaximumFramesPerSlice. second listens to Latency and to
    // MaximumFramesPerSlice, registered in that order.
    unit.addPropertyListener(kPropertyMaximumFramesPerSlice, &Heard::listener, &first);
    unit.addPropertyListener(kPropertyLatency, &Heard::listener, &second);
    unit.addPropertyListener(kPropertyMaximumFramesPerSlice, &Heard::listener, &second);
    const uint32_t frames = 512;
    // Both MaximumFramesPerSlice listeners run. second's Latency registration is not called.
    unit.setProperty(kPropertyMaximumFramesPerSlice, 0, 0, &frames, 4);
    EXPECT_EQ(first.calls, (std::vector<std::vector<uint32_t>>{{14, 0, 0}}));
    EXPECT_EQ(second.calls, (std::vector<std::vector<uint32_t>>{{14, 0, 0}}));
    // With one listener registered, no Audio Unit event is posted.
    EXPECT_TRUE(propertyEvents().empty());
    // The new slice size reaches the plug-in as its block size.
    EXPECT_EQ(fixture.control().journal->back(), "setBlockSize(512)");

    // Three registrations already exist, so this loop fills the table up to kMaxListeners and the
    // next add fails with kMemFullErr.
    for (std::size_t i = 3; i < AUWrapComponent::kMaxListeners; ++i)
        unit.addPropertyListener(1000 + uint32_t(i), &Heard::listener, &first);
    EXPECT_EQ(statusOf([&] { unit.addPropertyListener(14, &Heard::listener, &first); }), kMemFullErr);
    // Removing first's registration leaves only second to hear 1024: first keeps 1 call and second
    // reaches 2.
    unit.removePropertyListener(kPropertyMaximumFramesPerSlice, &Heard::listener, &first);
    const uint32_t more = 1024;
    unit.setProperty(kPropertyMaximumFramesPerSlice, 0, 0, &more, 4);
    EXPECT_EQ(first.calls.size(), 1u);
    EXPECT_EQ(second.calls.size(), 2u);
}

TEST(AUWrapProperty, AHugeSliceSizeFailsAndChangesNothing)
{
    FixtureUnit fixture([](FixtureControl& c) { c.outputs = 16; });
    AUWrapComponent& unit = *fixture.unit;
    // Records the pin buffer to show that a failed resize leaves it in place.
    float* before = unit.pinBuffer(0);
    const uint32_t huge = 0xFFFFFFFFu;
    // 0xFFFFFFFF frames cannot be allocated. The failure comes back as kMemFullErr, the old limit
    // of 4096 stays, and no event is posted.
    EXPECT_EQ(statusOf([&] { unit.setProperty(kPropertyMaximumFramesPerSlice, 0, 0, &huge, 4); }), kMemFullErr);
    EXPECT_EQ(unit.maxFramesPerSlice(), 4096u);
    EXPECT_EQ(unit.pinBuffer(0), before);
    // The last sample of the old 4096-frame buffer is still writable.
    before[4095] = 1.0f;  // still there to render into
    EXPECT_TRUE(propertyEvents().empty());
}

TEST(AUWrapProperty, ConnectionsAndRenderCallbacks)
{
    FixtureUnit fixture([](FixtureControl& c) { c.inputs = 2; });
    AUWrapComponent& unit = *fixture.unit;
    // The source unit's output format comes through the Component Manager: its entry answers
    // GetProperty with the arguments packed last first.
    static StreamDescription sourceFormat = floatFormat(2, 48000.0);
    ComponentDescription description;
    description.type = 0x61756678;  // 'aufx'
    // The entry point answers open and close. For GetProperty it accepts exactly six pointer-sized
    // arguments and serves only the stream format of output element 3. Anything else gets
    // kBadComponentSelector or kInvalidElement.
    Component sourceComponent = registerComponent(description, "Test: Source", 1, [](ComponentParameters* p, void*) -> int32_t {
        if (p->what == kComponentOpenSelect || p->what == kComponentCloseSelect)
            return kNoErr;
        if (p->what != kAudioUnitGetPropertySelect || p->paramSize != 6 * sizeof(intptr_t))
            return kBadComponentSelector;
        const intptr_t* args = p->params;  // size, data, element, scope, id, instance
        if (args[4] != intptr_t(kPropertyStreamFormat) || args[3] != intptr_t(kScopeOutput) || args[2] != 3)
            return kInvalidElement;
        std::memcpy(reinterpret_cast<void*>(args[1]), &sourceFormat, sizeof sourceFormat);
        *reinterpret_cast<uint32_t*>(args[0]) = sizeof sourceFormat;
        return kNoErr;
    });
    int32_t status = -1;
    ComponentInstance source = openComponent(sourceComponent, &status);
    ASSERT_EQ(status, kNoErr);
    // Links the source's output 3 to this unit's input 0. The source's 48000 rate is adopted as
    // the unit's rate.
    Connection connection{source, 3, 0};
    unit.setProperty(kPropertyMakeConnection, kScopeInput, 0, &connection, 16);
    EXPECT_EQ(unit.sampleRate(), 48000.0);
    // The last field names input 1 while the property is set on element 0, so the value is
    // refused.
    Connection wrongInput{source, 3, 1};
    EXPECT_EQ(statusOf([&] { unit.setProperty(kPropertyMakeConnection, kScopeInput, 0, &wrongInput, 16); }), kInvalidPropertyValue);
    // The source fails to answer for output 5, and its kInvalidElement is passed through
    // unchanged.
    Connection failing{source, 5, 0};
    EXPECT_EQ(statusOf([&] { unit.setProperty(kPropertyMakeConnection, kScopeInput, 0, &failing, 16); }), kInvalidElement);
    // A connected input bus takes no rate of its own.
    EXPECT_FALSE(unit.getPropertyInfo(kPropertySampleRate, kScopeInput, 0).writable);

    clearNotificationLog();
    RenderCallback callback{reinterpret_cast<void*>(&statusOf), source};
    // A render callback replaces the connection. Both MakeConnection and SetRenderCallback are
    // announced on input 0, and the input rate becomes writable again.
    unit.setProperty(kPropertySetRenderCallback, kScopeInput, 0, &callback, 16);
    EXPECT_EQ(propertyEvents(), (std::vector<std::vector<uint32_t>>{{1, 1, 0}, {23, 1, 0}}));
    EXPECT_TRUE(unit.getPropertyInfo(kPropertySampleRate, kScopeInput, 0).writable);
    clearNotificationLog();
    // Going back to a connection announces the same two properties.
    unit.setProperty(kPropertyMakeConnection, kScopeInput, 0, &connection, 16);
    EXPECT_EQ(propertyEvents(), (std::vector<std::vector<uint32_t>>{{1, 1, 0}, {23, 1, 0}}));
    EXPECT_EQ(closeComponent(source), kNoErr);
    unregisterComponent(sourceComponent);
}

TEST(AUWrapProperty, BypassTailAndLatency)
{
    FixtureUnit fixture([](FixtureControl& c) {
        c.softBypass = true;
        c.tailSize = 441;
    });
    AUWrapComponent& unit = *fixture.unit;
    const uint32_t on = 1;
    fixture.control().journal->clear();
    // Bypass reaches the plug-in as a soft-bypass call.
    unit.setProperty(kPropertyBypassEffect, 0, 0, &on, 4);
    EXPECT_EQ(fixture.control().journal->back(), "setBypass(true)");
    uint32_t value = 0;
    uint32_t size = 4;
    unit.getProperty(kPropertyBypassEffect, 0, 0, &value, size);
    EXPECT_EQ(value, 1u);
    double tail = 0.0;
    size = 8;
    // Tail time is the plug-in's tail in samples divided by the rate: 441 / 44100 = 0.01 s. It is
    // read again on each request, so 882 gives 0.02 s.
    unit.getProperty(kPropertyTailTime, 0, 0, &tail, size);
    EXPECT_DOUBLE_EQ(tail, 0.01);
    fixture.control().tailSize = 882;
    unit.getProperty(kPropertyTailTime, 0, 0, &tail, size);
    EXPECT_DOUBLE_EQ(tail, 0.02);
    double latency = -1.0;
    unit.getProperty(kPropertyLatency, 0, 0, &latency, size);
    EXPECT_EQ(latency, 0.0);
}

TEST(AUWrapParameter, GetSetAndScheduleThroughTheMapping)
{
    FixtureUnit fixture([](FixtureControl& c) { c.vendorExtension = true; });
    AUWrapComponent& unit = *fixture.unit;
    uint32_t ids[3] = {};
    uint32_t size = sizeof ids;
    // Ids come back in file order, and id 2 has no row.
    unit.getProperty(kPropertyParameterList, 0, 0, ids, size);
    EXPECT_EQ(std::vector<uint32_t>(ids, ids + 3), (std::vector<uint32_t>{0, 1, 3}));

    // Level maps 0..100 to the plug-in's 0..1: (25 - 0) / (100 - 0) = 0.25.
    unit.setParameter(0, kScopeGlobal, 25.0f);
    EXPECT_FLOAT_EQ(fixture.control().values[0][0], 0.25f);
    // Mode spans 0..2, so 0.6 is 1.2, which reads back as 1.
    fixture.control().values[0][1] = 0.6f;
    EXPECT_EQ(unit.getParameter(1, kScopeGlobal), 1.0f);
    EXPECT_EQ(statusOf([&] { unit.getParameter(0, kScopeOutput); }), kInvalidScope);
    EXPECT_EQ(statusOf([&] { unit.setParameter(4, kScopeGlobal, 0.0f); }), kInvalidParameter);
    EXPECT_EQ(statusOf([&] { unit.setParameter(0, kScopeGlobal, std::numeric_limits<float>::quiet_NaN()); }), kInvalidPropertyValue);
    // Past the range: the plug-in gets 1. An unmapped id passes 0..1 through.
    unit.setParameter(0, kScopeGlobal, 500.0f);
    EXPECT_EQ(fixture.control().values[0][0], 1.0f);
    unit.setParameter(2, kScopeGlobal, 0.5f);
    EXPECT_EQ(fixture.control().values[0][2], 0.5f);

    // A ramp on Level, an immediate 0 on On (id 3), and an event in output scope that is not
    // valid.
    ParameterEvent events[3] = {};
    events[0].scope = kScopeGlobal;
    events[0].parameter = 0;
    events[0].eventType = kParameterEventRamped;
    events[0].values.ramp.startValue = 10.0f;
    events[0].values.ramp.endValue = 90.0f;
    events[1].scope = kScopeGlobal;
    events[1].parameter = 3;
    events[1].eventType = kParameterEventImmediate;
    events[1].values.immediate.value = 0.0f;
    events[2].scope = kScopeOutput;
    events[2].parameter = 0;
    events[2].eventType = kParameterEventImmediate;
    // On starts at 1, so reading 0 afterwards shows that the second event was applied.
    fixture.control().values[0][3] = 1.0f;
    EXPECT_EQ(statusOf([&] { unit.scheduleParameters(events, 3); }), kInvalidScope);
    EXPECT_EQ(fixture.control().values[0][0], 1.0f);  // the ramp changed nothing
    EXPECT_EQ(fixture.control().values[0][3], 0.0f);  // the event before the bad one stays applied

    // Texts through the plug-in's extension.
    const float twenty = 20.0f;
    // 20 on Level's 0..100 scale is 0.2 to the plug-in, which the fixture's extension formats as
    // "0.200".
    ParameterStringFromValue toText{0, &twenty, nullptr};
    size = sizeof toText;
    unit.getProperty(kPropertyParameterStringFromValue, 0, 0, &toText, size);
    cf::Ref<cf::String> text(const_cast<cf::String*>(static_cast<const cf::String*>(toText.string)));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->utf8(), "0.200");
    cf::Ref<cf::String> input(cf::String::create("0.75", cf::Encoding::Utf8));
    ParameterValueFromString toValue{0, input.get(), 0.0f};
    size = sizeof toValue;
    // "0.75" is parsed by the plug-in and mapped back onto Level's range as 75.
    unit.getProperty(kPropertyParameterValueFromString, 0, 0, &toValue, size);
    EXPECT_FLOAT_EQ(toValue.value, 75.0f);
    // Id 9 has no row in the parameter file.
    ParameterStringFromValue badId{9, &twenty, nullptr};
    EXPECT_EQ(statusOf([&] { unit.getProperty(kPropertyParameterStringFromValue, 0, 0, &badId, size); }), kInvalidParameter);

    const void* names = nullptr;
    size = 8;
    // Mode (element 1) returns a list of its three value names.
    unit.getProperty(kPropertyParameterValueStrings, 0, 1, &names, size);
    cf::Ref<cf::Array> list(const_cast<cf::Array*>(static_cast<const cf::Array*>(names)));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->size(), 3u);
    EXPECT_EQ(list->retainCount(), 2);
}

TEST(AUWrapParameter, PlugInEditsBecomeNotifications)
{
    FixtureUnit fixture;
    VSTPlugIn& plugIn = fixture.unit->plugIn();
    AEffect* effect = plugIn.effect();
    // Begin, automate and end for plug-in parameter 3 should give four log entries. The automate
    // call produces a parameter-listener record followed by a value-change event.
    VSTPlugIn::staticAudioMasterCallback(effect, audioMasterBeginEdit, 3, 0, nullptr, 0.0f);
    VSTPlugIn::staticAudioMasterCallback(effect, audioMasterAutomate, 3, 0, nullptr, 0.5f);
    VSTPlugIn::staticAudioMasterCallback(effect, audioMasterEndEdit, 3, 0, nullptr, 0.0f);
    const auto log = notificationLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].event.eventType, kEventBeginParameterChangeGesture);
    EXPECT_EQ(log[1].kind, Notification::Kind::ParameterListener);
    EXPECT_EQ(log[2].event.eventType, kEventParameterValueChange);
    EXPECT_EQ(log[3].event.eventType, kEventEndParameterChangeGesture);
    for (const auto& n : log) {
        EXPECT_EQ(n.event.argument.id, 3u);
        EXPECT_EQ(n.event.argument.unit, &fixture);
    }
    // A failing parameter listener stops the change event.
    clearNotificationLog();
    // With the parameter listener failing, only its record is logged and the value-change event is
    // not posted.
    setNotificationStatus(-50);
    VSTPlugIn::staticAudioMasterCallback(effect, audioMasterAutomate, 3, 0, nullptr, 0.5f);
    setNotificationStatus(kNoErr);
    EXPECT_EQ(notificationLog().size(), 1u);

    char text[64] = {};
    VSTPlugIn::staticAudioMasterCallback(effect, audioMasterGetVendorString, 0, 0, text, 0.0f);
    EXPECT_STREQ(text, "Brennic Audio Wrap");
    EXPECT_EQ(std::strlen(text), 18u);
    VSTPlugIn::staticAudioMasterCallback(effect, audioMasterGetProductString, 0, 0, text, 0.0f);
    EXPECT_STREQ(text, "AUWrap");
    EXPECT_EQ(VSTPlugIn::staticAudioMasterCallback(effect, audioMasterGetVendorVersion, 0, 0, nullptr, 0.0f), 0x10000);
    // Only these capabilities are answered with 1. Any other string, such as the one below, gives
    // 0.
    for (const char* yes : {"sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo", "reportConnectionChanges", "sizeWindow", "supplyIdle"})
        EXPECT_EQ(VSTPlugIn::staticAudioMasterCallback(effect, audioMasterCanDo, 0, 0, const_cast<char*>(yes), 0.0f), 1) << yes;
    char other[] = "receiveVstMidiEvent";
    EXPECT_EQ(VSTPlugIn::staticAudioMasterCallback(effect, audioMasterCanDo, 0, 0, other, 0.0f), 0);
}

TEST(AUWrapProperty, ConstructionFailures)
{
    struct FailureCase {
        const char* name;
        std::function<void(FixtureBundle&)> arrange;
        std::function<void(FixtureControl&)> setUp;
        const char* text;     // AUWrapException text, or null
        int32_t status;       // MacOSException status otherwise
    };
    // Each case prepares the bundle only up to one missing or conflicting part. The two pin-count
    // cases have no parameter file, so the pin limits of 32 must be checked before that file is
    // read.
    const FailureCase cases[] = {
        {"no resources folder", [](FixtureBundle&) {}, nullptr, "Could not locate resources directory within bundle", 0},
        {"no parameter file", [](FixtureBundle& f) { fs::create_directories(f.folder() + "/Contents/Resources"); }, nullptr, nullptr,
         kFileNotFoundErr},
        {"no factory preset list",
         [](FixtureBundle& f) {
             fs::create_directories(f.folder() + "/Contents/Resources");
             testfiles::writeText(f.folder() + "/Contents/Resources/AWParameters.txt", kFixtureParameters);
         },
         nullptr, nullptr, kFileNotFoundErr},
        {"two vst resources",
         [](FixtureBundle& f) {
             fs::create_directories(f.folder() + "/Contents/Resources/A.vst");
             fs::create_directories(f.folder() + "/Contents/Resources/B.vst");
         },
         nullptr, "Found more than one VST bundle or alias in resources", 0},
        {"too many inputs", [](FixtureBundle& f) { fs::create_directories(f.folder() + "/Contents/Resources"); },
         [](FixtureControl& c) { c.inputs = 33; }, "VST has too many inputs", 0},
        {"too many outputs", [](FixtureBundle& f) { fs::create_directories(f.folder() + "/Contents/Resources"); },
         [](FixtureControl& c) { c.outputs = 33; }, "VST has too many outputs", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureBundle fixture;
        c.arrange(fixture);
        if (c.setUp)
            c.setUp(*fixture.control());
        try {
            // Either exception type ends a case. A case expects its exact text or its status, and
            // constructing the unit successfully is a failure.
            AUWrapComponent unit(nullptr, fixture.bundle(), AWConfig{}, kFixtureIdentity, kFixtureName, 0);
            ADD_FAILURE() << "constructed";
        } catch (const AUWrapException& failure) {
            ASSERT_NE(c.text, nullptr) << failure.what();
            EXPECT_STREQ(failure.what(), c.text);
        } catch (const MacOSException& failure) {
            EXPECT_EQ(c.text, nullptr);
            EXPECT_EQ(failure.status(), c.status);
        }
        // The fixture's live count must return to 0 after every failed construction.
        EXPECT_EQ(fixture.control()->live, 0);
    }
}

TEST(AUWrapProperty, TheBuiltPlugInAsAnAudioUnit)
{
    const std::string folder = getMainPath();
    if (!fs::exists(folder + "/data/SetupData.xml")) {
        if (std::getenv("CI") != nullptr)
            FAIL() << "no content in the data folder " << folder;
        GTEST_SKIP() << "no content in the data folder " << folder << ": run scripts/setup to install it";
    }
    testfiles::TempFolder temp;
    // Assembles a component bundle in a temporary folder: a link to the built VST bundle in
    // Resources, the generated parameter text and an empty preset list.
    const std::string component = temp.path() + "/Ritmova Drum.component";
    fs::create_directories(component + "/Contents/Resources");
    fs::create_directory_symlink(RDX_VST_BUNDLE, component + "/Contents/Resources/BrennicRitmovaDrumVST.vst");
    testfiles::writeText(component + "/Contents/Resources/AWParameters.txt", auParametersText());
    testfiles::writeText(component + "/Contents/Resources/AWFactoryPresets.txt", "");
    cf::Ref<cf::Url> url(cf::Url::createWithPath(component, true));
    cf::Ref<cf::BundleValue> bundle(cf::BundleValue::create(url.get()));
    ASSERT_TRUE(bundle);
    for (bool monoIO : {false, true}) {
        SCOPED_TRACE(monoIO);
        AWConfig config;
        config.canDoMonoIO = monoIO;
        // &temp serves only as an address to report as the instance.
        AUWrapComponent unit(&temp, bundle.get(), config, kFixtureIdentity, kFixtureName, 0);
        uint32_t count = 0;
        uint32_t size = 4;
        // Eight output buses, no input buses and no global elements.
        unit.getProperty(kPropertyElementCount, kScopeOutput, 0, &count, size);
        EXPECT_EQ(count, 8u);
        unit.getProperty(kPropertyElementCount, kScopeInput, 0, &count, size);
        EXPECT_EQ(count, 0u);
        unit.getProperty(kPropertyElementCount, kScopeGlobal, 0, &count, size);
        EXPECT_EQ(count, 0u);
        const void* name = nullptr;
        size = 8;
        unit.getProperty(kPropertyElementName, kScopeOutput, 3, &name, size);
        cf::Ref<cf::String> nameString(const_cast<cf::String*>(static_cast<const cf::String*>(name)));
        EXPECT_EQ(nameString->utf8(), "RDX Out 7-8");
        int16_t pairs[4] = {};
        size = sizeof pairs;
        // The result is an array of int16 pairs. Without mono IO there is one pair, {0, 2}, in 4
        // bytes. With it the pairs are {0, 1} and {0, 2}, in 8 bytes.
        unit.getProperty(kPropertySupportedNumChannels, 0, 0, pairs, size);
        if (monoIO) {
            EXPECT_EQ(size, 8u);
            EXPECT_EQ(std::vector<int16_t>(pairs, pairs + 4), (std::vector<int16_t>{0, 1, 0, 2}));
        } else {
            EXPECT_EQ(size, 4u);
            EXPECT_EQ(std::vector<int16_t>(pairs, pairs + 2), (std::vector<int16_t>{0, 2}));
        }
        const StreamDescription mono = floatFormat(1, 44100.0);
        EXPECT_EQ(statusOf([&] { unit.setProperty(kPropertyStreamFormat, kScopeOutput, 0, &mono, 40); }),
                  monoIO ? kNoErr : kFormatNotSupported);
        // 77 parameters, numbered 0 to 76, so the list fills all 308 bytes.
        uint32_t ids[77] = {};
        size = sizeof ids;
        unit.getProperty(kPropertyParameterList, 0, 0, ids, size);
        EXPECT_EQ(size, 4u * 77);
        EXPECT_EQ(ids[76], 76u);
        unit.setParameter(6, kScopeGlobal, 140.0f);  // Bpm
        EXPECT_EQ(unit.plugIn().getParameterDisplay(6), "140");
        EXPECT_NEAR(unit.getParameter(6, kScopeGlobal), 140.0f, 1e-3);
    }
    bundle->unloadExecutable();
}

// The shipped factory presets, each chosen as a host chooses it: every indexed parameter reads
// back through GetParameter as the value the plug-in plays (its display text), and the rhythm
// and drum set the host shows are the ones the preset's name promises.
TEST(AUWrapProperty, TheBuiltFactoryPresetsShowWhatThePlugInPlays)
{
    const std::string folder = getMainPath();
    if (!fs::exists(folder + "/data/SetupData.xml")) {
        if (std::getenv("CI") != nullptr)
            FAIL() << "no content in the data folder " << folder;
        GTEST_SKIP() << "no content in the data folder " << folder << ": run scripts/setup to install it";
    }
    cf::Ref<cf::Url> url(cf::Url::createWithPath(RDX_VST_BUNDLE, true));
    cf::Ref<cf::BundleValue> bundle(cf::BundleValue::create(url.get()));
    ASSERT_TRUE(bundle);
    {
        const aupreset::ComponentIdentity identity{kMusicDevice, 0x31667730, 0x424E5244};  // '1fw0', 'BNRD'
        AUWrapComponent unit(this, bundle.get(), AWConfig{}, identity, "Brennic Audio: Brennic Ritmova Drum", 0);
        // Presets are selected by number, 0 to 4.
        ASSERT_EQ(unit.factoryPresetCount(), 5u);
        const ParameterMapping& mapping = unit.mapping();
        // Reads the parameter's current value and uses it as an index into that parameter's value
        // names. An index past the end gives "(none)".
        const auto valueName = [&](int32_t index) {
            const auto value = std::size_t(unit.getParameter(uint32_t(index), kScopeGlobal));
            const cf::Array* names = mapping.valueNames(index);
            return value < names->size() ? cf::as<cf::String>(names->at(value))->utf8() : std::string("(none)");
        };
        for (int32_t number = 0; number < 5; ++number) {
            const int32_t record = number;
            // A record holding only the preset number selects a factory preset.
            unit.setProperty(kPropertyCurrentPreset, kScopeGlobal, 0, &record, sizeof record);
            const std::string name = unit.currentPresetName();
            SCOPED_TRACE(name);
            // For each indexed parameter, the value read through getParameter must equal the
            // number in the plug-in's display text.
            for (int32_t index : mapping.mapped()) {
                if (mapping.info(index).unit != kParameterUnitIndexed)
                    continue;
                const std::string display = unit.plugIn().getParameterDisplay(index);
                SCOPED_TRACE(mapping.info(index).name);
                EXPECT_EQ(unit.getParameter(uint32_t(index), kScopeGlobal), std::stof(display));
            }
            // Every preset except Default is named "<value of parameter 0> on <value of parameter
            // 1>".
            if (name != "Default") {
                EXPECT_EQ(name, valueName(0) + " on " + valueName(1));
            }
        }
    }
    bundle->unloadExecutable();
}
