/*
 * Checks how the wrapper derives Audio Unit buses from a VST plug-in's pins and which channel
 * counts and stream formats those buses accept. buses::fromPins groups one side's pins into buses
 * and records each bus's first pin, name and active width. buses::channelConfigurations turns an
 * input side and an output side into the channel pairs the unit offers, either plain or with
 * one-channel variants added. buses::acceptedChannels takes a stream format and returns its
 * channel count, or throws kFormatNotSupported. OpenPins writes the pin layout into the fixture's
 * control before the plug-in is built and opened. The final test needs the installed data folder:
 * it skips without it, and fails instead when the CI variable is set.
 */
#include "AUWrapBuses.h"
#include "AUWrapException.h"
#include "FixtureBundle.h"
#include "MainPath.h"
#include "PinnedLibraries.h"
#include "VSTPlugIn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>

using autest::FixtureBundle;
using autest::floatFormat;
using autest::RecordingHost;
using namespace platform::component;

namespace {

// One pin layout for the fixture plug-in. answerPins false makes the plug-in answer no
// pin-property queries, which leaves the buses unnamed and changes how an odd pin count is split.
struct PinSetup {
    int32_t inputs;
    int32_t outputs;
    bool monoPins;
    bool answerPins;
};

// The fixture opened with the given pins.
struct OpenPins {
    // The control fields are written before the VSTPlugIn is constructed and opened, so the
    // fixture plug-in reports this layout from the start.
    explicit OpenPins(const PinSetup& setup)
    {
        fixture = std::make_unique<FixtureBundle>();
        FixtureControl& c = *fixture->control();
        c.inputs = setup.inputs;
        c.outputs = setup.outputs;
        c.monoPins = setup.monoPins;
        c.answerPins = setup.answerPins;
        plugIn = std::make_unique<VSTPlugIn>(host, fixture->bundle(), 44100.0f, 0);
        plugIn->open();
    }
    // plugIn is released first. Members are destroyed in reverse order in any case, so the plug-in
    // always goes before the fixture bundle and the host it was built from.
    ~OpenPins() { plugIn.reset(); }

    RecordingHost host;
    std::unique_ptr<FixtureBundle> fixture;
    std::unique_ptr<VSTPlugIn> plugIn;
};

// A null name becomes "(none)", so unnamed buses can still be compared as a plain list of strings.
std::vector<std::string> namesOf(const BusSide& side)
{
    std::vector<std::string> names;
    for (const auto& name : side.names)
        names.push_back(name ? name->utf8() : "(none)");
    return names;
}


} // namespace

TEST(AUWrapPropertyBuses, BusesFromThePlugInsPins)
{
    struct BusCase {
        const char* name;
        PinSetup pins;
        std::vector<int32_t> inputFirstPins;
        std::vector<int32_t> outputFirstPins;
        std::vector<std::string> outputNames;
    };
    // firstPin holds one more entry than there are buses, and its last entry is the pin count. For
    // example, 4 stereo outputs give {0, 2, 4}: two buses, named after pins 1 and 3. With 3 stereo
    // pins the last bus is one pin wide, giving {0, 2, 3}. With no pin properties an even count is
    // still paired, but an odd count is split into mono buses, giving {0, 1, 2, 3}. Zero inputs
    // give {0}, which means no bus.
    const BusCase cases[] = {
        {"stereo outputs", {0, 4, false, true}, {0}, {0, 2, 4}, {"Fixture Out 1", "Fixture Out 3"}},
        {"stereo inputs and outputs", {2, 2, false, true}, {0, 2}, {0, 2}, {"Fixture Out 1"}},
        {"stereo pins, an odd count", {0, 3, false, true}, {0}, {0, 2, 3}, {"Fixture Out 1", "Fixture Out 3"}},
        {"mono pins", {1, 3, true, true}, {0, 1}, {0, 1, 2, 3}, {"Fixture Out 1", "Fixture Out 2", "Fixture Out 3"}},
        {"no pin properties, even", {0, 4, false, false}, {0}, {0, 2, 4}, {"(none)", "(none)"}},
        {"no pin properties, odd", {0, 3, false, false}, {0}, {0, 1, 2, 3}, {"(none)", "(none)", "(none)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenPins open(c.pins);
        const BusSide inputs = buses::fromPins(*open.plugIn, true, true);
        const BusSide outputs = buses::fromPins(*open.plugIn, false, true);
        EXPECT_EQ(inputs.firstPin, c.inputFirstPins);
        EXPECT_EQ(outputs.firstPin, c.outputFirstPins);
        EXPECT_EQ(namesOf(outputs), c.outputNames);
        // A bus starts with all of its channels active, so each active count equals the bus width.
        for (int32_t bus = 0; bus < outputs.count(); ++bus)
            EXPECT_EQ(outputs.active[std::size_t(bus)], outputs.width(bus));
    }
    // Without a width per bus, every bus takes the first one's: stereo pins, 3 of them.
    OpenPins open({0, 3, false, true});
    // Trace: the first bus is 2 wide, so buses start at 0 and then 2. The next start would be 4,
    // but only 3 pins exist, so the list ends at 3.
    EXPECT_EQ(buses::fromPins(*open.plugIn, false, false).firstPin, (std::vector<int32_t>{0, 2, 3}));
}

TEST(AUWrapPropertyBuses, ChannelConfigurations)
{
    struct ConfigurationCase {
        const char* name;
        PinSetup pins;
        std::vector<ChannelConfiguration> plain;
        std::vector<ChannelConfiguration> mono;
    };
    // The plain list is a single {in, out} pair built from the bus widths. The mono list also adds
    // a 1 in place of each side that is wider than one: stereo in and stereo out give {1,1},
    // {1,2}, {2,1} and {2,2}. An absent input stays 0. Outputs of mixed widths (2 then 1) give no
    // configuration in either mode.
    const ConfigurationCase cases[] = {
        {"stereo in, stereo out", {2, 2, false, true}, {{2, 2}}, {{1, 1}, {1, 2}, {2, 1}, {2, 2}}},
        {"stereo in, 4 stereo out", {2, 8, false, true}, {{2, 2}}, {{1, 1}, {1, 2}, {2, 1}, {2, 2}}},
        {"no input, stereo outputs", {0, 16, false, true}, {{0, 2}}, {{0, 1}, {0, 2}}},
        {"mono in, mono out", {1, 1, true, true}, {{1, 1}}, {{1, 1}}},
        {"outputs of two widths", {0, 3, false, true}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenPins open(c.pins);
        const BusSide inputs = buses::fromPins(*open.plugIn, true, true);
        const BusSide outputs = buses::fromPins(*open.plugIn, false, true);
        EXPECT_EQ(buses::channelConfigurations(inputs, outputs, false), c.plain);
        EXPECT_EQ(buses::channelConfigurations(inputs, outputs, true), c.mono);
    }
}

TEST(AUWrapPropertyBuses, StreamFormatsABusTakes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each variant below changes one field of the float format that a stereo bus accepts, so any
    // refusal can be traced to that field alone.
    StreamDescription interleaved = floatFormat(2);
    interleaved.formatFlags &= ~kFormatFlagIsNonInterleaved;
    StreamDescription integer = floatFormat(2);
    // Keeps only the non-interleaved flag and drops every other flag that floatFormat set.
    integer.formatFlags = kFormatFlagIsNonInterleaved;
    StreamDescription sixteenBits = floatFormat(2);
    sixteenBits.bitsPerChannel = 16;
    StreamDescription twoFrames = floatFormat(2);
    twoFrames.framesPerPacket = 2;
    StreamDescription otherFormat = floatFormat(2);
    otherFormat.formatId = 0x61616320;  // 'aac '
    struct FormatCase {
        const char* name;
        StreamDescription format;
        int32_t busWidth;
        bool mono;
        int32_t quirk;
        int32_t channels;  // 0: refused with -10868
    };
    // The format's channel count must equal the bus width. With mono set, a one-channel format is
    // also accepted on a wider bus. Quirks 2 and 3 let a stereo format onto a mono bus and return
    // 2, while quirk 1 does not. A rate that is zero, negative, NaN or infinite is always refused.
    const FormatCase cases[] = {
        {"stereo on stereo", floatFormat(2), 2, false, 0, 2},
        {"mono on mono", floatFormat(1), 1, false, 0, 1},
        {"mono on stereo", floatFormat(1), 2, false, 0, 0},
        {"mono on stereo with mono IO", floatFormat(1), 2, true, 0, 1},
        {"stereo on mono", floatFormat(2), 1, true, 0, 0},
        {"stereo on mono, quirk 2", floatFormat(2), 1, false, 2, 2},
        {"stereo on mono, quirk 3", floatFormat(2), 1, false, 3, 2},
        {"stereo on mono, quirk 1", floatFormat(2), 1, false, 1, 0},
        {"three channels", floatFormat(3), 2, true, 0, 0},
        {"no channel", floatFormat(0), 2, true, 0, 0},
        {"interleaved", interleaved, 2, false, 0, 0},
        {"integers", integer, 2, false, 0, 0},
        {"16 bits", sixteenBits, 2, false, 0, 0},
        {"two frames a packet", twoFrames, 2, false, 0, 0},
        {"not linear PCM", otherFormat, 2, false, 0, 0},
        {"rate 0", floatFormat(2, 0.0), 2, false, 0, 0},
        {"rate -1", floatFormat(2, -1.0), 2, false, 0, 0},
        {"rate NaN", floatFormat(2, nan), 2, false, 0, 0},
        {"rate infinite", floatFormat(2, inf), 2, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A positive channel count means acceptance, and the returned count is compared. Otherwise
        // the call must throw a MacOSException with kFormatNotSupported, and a normal return is
        // recorded as a failure.
        if (c.channels > 0) {
            EXPECT_EQ(buses::acceptedChannels(c.format, c.busWidth, c.mono, c.quirk), c.channels);
            continue;
        }
        try {
            buses::acceptedChannels(c.format, c.busWidth, c.mono, c.quirk);
            ADD_FAILURE() << "accepted";
        } catch (const MacOSException& failure) {
            EXPECT_EQ(failure.status(), kFormatNotSupported);
        }
    }
}

TEST(AUWrapPropertyBuses, TheBuiltPlugInsEightStereoOutputs)
{
    const std::string folder = getMainPath();
    // Without the installed data the test is skipped. When CI is set it fails instead, so missing
    // data cannot pass unnoticed there.
    if (!std::filesystem::exists(folder + "/data/SetupData.xml")) {
        if (std::getenv("CI") != nullptr)
            FAIL() << "no content in the data folder " << folder;
        GTEST_SKIP() << "no content in the data folder " << folder << ": run scripts/setup to install it";
    }
    RecordingHost host;
    platform::cf::Ref<platform::cf::Url> url(platform::cf::Url::createWithPath(RDX_VST_BUNDLE, true));
    platform::cf::Ref<platform::cf::BundleValue> bundle(platform::cf::BundleValue::create(url.get()));
    ASSERT_TRUE(bundle);
    {
        // The plug-in lives in this inner block, so it is destroyed before the bundle's executable
        // is unloaded below.
        VSTPlugIn plugIn(host, bundle.get(), 44100.0f, 512);
        plugIn.open();
        const BusSide inputs = buses::fromPins(plugIn, true, true);
        const BusSide outputs = buses::fromPins(plugIn, false, true);
        EXPECT_EQ(inputs.count(), 0);
        ASSERT_EQ(outputs.count(), 8);
        std::vector<std::string> expected;
        // Pair p is named with the numbers 2p+1 and 2p+2, so pair 3 ends in "7-8".
        for (int pair = 0; pair < 8; ++pair)
            expected.push_back("RDX Out " + std::to_string(2 * pair + 1) + "-" + std::to_string(2 * pair + 2));
        EXPECT_EQ(namesOf(outputs), expected);
        EXPECT_EQ(outputs.names[3]->utf8(), "RDX Out 7-8");
        // Eight stereo outputs and no inputs give the single pair {0, 2}. Mono IO adds {0, 1}.
        EXPECT_EQ(buses::channelConfigurations(inputs, outputs, false), (std::vector<ChannelConfiguration>{{0, 2}}));
        EXPECT_EQ(buses::channelConfigurations(inputs, outputs, true), (std::vector<ChannelConfiguration>{{0, 1}, {0, 2}}));
    }
    bundle->unloadExecutable();
}
