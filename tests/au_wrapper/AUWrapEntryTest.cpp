// The wrapper as a host meets it: a bundle made by the test around the test wrapper (the
// wrapper and the fixture plug-in in one shared object), registered from its Info.plist and
// opened through the Component Manager. The test program exports the process services, so the
// wrapper's own copies of the platform libraries reach this program's manager, notifications,
// main bundle and run loop.

#include "AudioUnitRecords.h"
#include "BundleComponents.h"
#include "BundleValue.h"
#include "ComponentManager.h"
#include "Fifo.h"
#include "FixtureBundle.h"
#include "MainPath.h"
#include "Notifications.h"
#include "PinnedLibraries.h"
#include "RunLoop.h"
#include "String.h"
#include "TestFiles.h"
#include "Url.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

using autest::FixtureBundle;
using namespace platform::component;
namespace cf = platform::cf;
namespace fs = std::filesystem;
namespace runloop = platform::runloop;

namespace {


// Tab-separated parameter table: a header row, then one parameter, Level, from 0 to 100 dB with
// default 50. NullPointersAndShortBlocksAnswerMinus50 reads parameter 0 from it.
const char* const kParameters = "Index\tName\tMinimum\tMaximum\tDisplay\tUnit\tDefault\n0\tLevel\t0\t100\t=\tdB\t50\n";
// The AWConfig entry as Python dictionary text, spliced into Info.plist by WrapperBundle.
// FailedOpensLeaveNothing passes broken variants, or an empty string, in its place.
const char* const kAWConfig = "'AWConfig': {'AutoConvertPresets': False, 'PresetIsFXB': False, 'UpdateNameOnLoad': True, 'CanDoMonoIO': False}";
// One component whose factoryFunction names the AUWrapEntry export, so registration reaches the
// wrapper in the test shared object. Its version 0x00010204 is what CanDoAndVersion expects from
// the version selector.
const char* const kComponents = "'AudioComponents': [{'type': 'aumu', 'subtype': 'fixt', 'manufacturer': 'Test', 'name': 'Test: Fixture',"
                                " 'version': 0x00010204, 'factoryFunction': 'AUWrapEntry'}]";

// Writes Info.plist from a Python dictionary through plistlib, as a Mac tool would write it.
void writeInfoPlist(const std::string& bundle, const std::string& python)
{
    int status = 0;
    const std::string output = testfiles::runCommand(
        std::string(PYTHON3) + " -c "
            + testfiles::shellQuoted("import plistlib,sys; open(sys.argv[1],'wb').write(plistlib.dumps(" + python + "))") + " "
            + testfiles::shellQuoted(bundle + "/Contents/Info.plist") + " 2>&1",
        status);
    // An assertion failure here returns only from this helper, not from the test that called it.
    ASSERT_EQ(status, 0) << output;
}

// A bundle around the test wrapper, its component registered with this program's manager.
struct WrapperBundle {
    // Builds the bundle's resources and Info.plist, then registers it. setUp edits the fixture
    // control first, before any instance exists, so the plug-in already has those settings when
    // the wrapper opens it.
    explicit WrapperBundle(const std::function<void(FixtureControl&)>& setUp = nullptr, const std::string& awConfig = kAWConfig,
                           bool parameters = true, bool factoryPresets = true)
        : fixture(AU_TEST_WRAPPER_MODULE)
    {
        if (setUp)
            setUp(*fixture.control());
        const std::string resources = fixture.folder() + "/Contents/Resources";
        fs::create_directories(resources);
        if (parameters)
            testfiles::writeText(resources + "/AWParameters.txt", kParameters);
        if (factoryPresets)
            testfiles::writeText(resources + "/AWFactoryPresets.txt", "");
        // An empty awConfig leaves the AWConfig key out entirely, so the dictionary holds only the
        // component list; this is the no-AWConfig case.
        writeInfoPlist(fixture.folder(), "{" + (awConfig.empty() ? std::string() : awConfig + ", ") + kComponents + "}");
        std::vector<std::string> errors;
        // Registration must report no errors. component stays null when nothing registered, and
        // tests check for that before opening.
        const std::vector<Component> components = registerBundleComponents(*fixture.bundle(), &errors);
        EXPECT_EQ(errors, std::vector<std::string>{});
        component = components.empty() ? nullptr : components[0];
    }
    // Closes every instance still listed, then unregisters, so nothing a test opened outlives the
    // bundle object.
    ~WrapperBundle()
    {
        for (ComponentInstance instance : instances)
            closeComponent(instance);
        unregisterComponent(component);
    }
    // Only successful opens are listed for the destructor to close. When status is asked for, it
    // gets the manager's result even on failure.
    ComponentInstance open(int32_t* status = nullptr)
    {
        int32_t result = 0;
        ComponentInstance instance = openComponent(component, &result);
        if (status != nullptr)
            *status = result;
        if (instance != nullptr)
            instances.push_back(instance);
        return instance;
    }
    void close(ComponentInstance instance)
    {
        // Drops the instance from the list before closing it, so the destructor does not close it
        // a second time.
        instances.erase(std::remove(instances.begin(), instances.end(), instance), instances.end());
        EXPECT_EQ(closeComponent(instance), kNoErr);
    }
    std::vector<std::string>& journal() { return fixture.journal(); }
    // Counts journal lines equal to the whole of line, so "idle()" does not also count
    // "editor.idle()".
    long journalCount(const std::string& line) { return std::count(journal().begin(), journal().end(), line); }

    FixtureBundle fixture;
    Component component = nullptr;
    std::vector<ComponentInstance> instances;
};

// A render notification that does nothing. Only its address matters, as half of the (procedure,
// refCon) pair the unit keeps.
int32_t quietNotification(void*, uint32_t*, const TimeStamp*, uint32_t, uint32_t, BufferList*)
{
    return kNoErr;
}

struct Heard {
    int calls = 0;
    // userData points at one Heard, so each listener counts only its own calls.
    static void listener(void* userData, AudioUnitInstance, uint32_t, uint32_t, uint32_t) { ++static_cast<Heard*>(userData)[0].calls; }
};

int32_t setCurrentPreset(ComponentInstance unit, int32_t number, const cf::String* name)
{
    // Sets CurrentPreset in global scope, element 0, with the arguments in the order id, scope,
    // element, data, size. Number -1 with a name is used below to rename the program.
    Preset preset{number, name};
    return callComponent(unit, kAudioUnitSetPropertySelect,
                         {intptr_t(kPropertyCurrentPreset), 0, 0, reinterpret_cast<intptr_t>(&preset), intptr_t(sizeof preset)});
}

} // namespace

TEST(AUWrapEntry, CanDoAndVersion)
{
    WrapperBundle bundle;
    ASSERT_NE(bundle.component, nullptr);
    ComponentInstance unit = bundle.open();
    ASSERT_NE(unit, nullptr);
    struct CanDoCase {
        int16_t selector;
        int32_t answer;
    };
    // CanDo answer per selector. Neighbours are pinned as well as members: 7 and 9 answer 1 on
    // either side of 8, which answers 0, and 256 and 258 answer 0 on either side of 257.
    const CanDoCase cases[] = {{-4, 1}, {-1, 1}, {-5, 0}, {0, 0},  {1, 1},   {7, 1},   {8, 0},   {9, 1},   {10, 1},  {11, 0},
                               {12, 0}, {13, 0}, {14, 1}, {17, 1}, {18, 1},  {19, 0},  {256, 0}, {257, 1}, {258, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selector);
        EXPECT_EQ(callComponent(unit, kComponentCanDoSelect, {intptr_t(c.selector)}), c.answer);
    }
    EXPECT_EQ(callComponent(unit, kComponentVersionSelect, {}), 0x00010204);
    // Selectors 8 and 11, which CanDo denies, are also refused when called.
    EXPECT_EQ(callComponent(unit, 8, {}), kBadComponentSelector);
    EXPECT_EQ(callComponent(unit, 11, {}), kBadComponentSelector);

    // Without instance storage every instance selector is refused; the view entry refuses all.
    auto entry = reinterpret_cast<ComponentEntry>(bundle.fixture.bundle()->function("AUWrapEntry"));
    auto viewEntry = reinterpret_cast<ComponentEntry>(bundle.fixture.bundle()->function("AUWrapViewEntry"));
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(viewEntry, nullptr);
    // A parameter block built by hand: flags 0, 8 bytes of arguments, the Initialize selector and
    // the unit as its one argument. Both entries get it with null instance storage.
    ComponentParameters parameters{0, 8, kAudioUnitInitializeSelect, {reinterpret_cast<intptr_t>(unit)}};
    EXPECT_EQ(entry(&parameters, nullptr), kBadComponentSelector);
    EXPECT_EQ(viewEntry(&parameters, nullptr), kBadComponentSelector);
    // A null parameter block is a parameter error, not a bad selector.
    EXPECT_EQ(entry(nullptr, nullptr), kParamErr);
}

TEST(AUWrapEntry, ListenersAndRenderNotificationsStopAt128)
{
    WrapperBundle bundle;
    ComponentInstance unit = bundle.open();
    ASSERT_NE(unit, nullptr);
    // 129 listeners: the unit keeps 128 and refuses the next with kMemFullErr.
    std::vector<Heard> heard(129);
    for (std::size_t i = 0; i < 128; ++i) {
        EXPECT_EQ(callComponent(unit, kAudioUnitAddPropertyListenerSelect, {intptr_t(kPropertyCurrentPreset), reinterpret_cast<intptr_t>(&Heard::listener),
                                                             reinterpret_cast<intptr_t>(&heard[i])}),
                  kNoErr);
    }
    EXPECT_EQ(callComponent(unit, kAudioUnitAddPropertyListenerSelect, {intptr_t(kPropertyCurrentPreset), reinterpret_cast<intptr_t>(&Heard::listener),
                                                         reinterpret_cast<intptr_t>(&heard[128])}),
              kMemFullErr);
    // A new program name is announced to the 128 kept, not to the refused one.
    cf::Ref<cf::String> name(cf::String::create("Renamed", cf::Encoding::Utf8));
    EXPECT_EQ(setCurrentPreset(unit, -1, name.get()), kNoErr);
    for (std::size_t i = 0; i < 128; ++i)
        EXPECT_EQ(heard[i].calls, 1) << i;
    EXPECT_EQ(heard[128].calls, 0);
    // Removal matches both procedure and user data; here it removes the first of the 128.
    EXPECT_EQ(callComponent(unit, kAudioUnitRemovePropertyListenerWithUserDataSelect, {intptr_t(kPropertyCurrentPreset), reinterpret_cast<intptr_t>(&Heard::listener),
                                                                        reinterpret_cast<intptr_t>(&heard[0])}),
              kNoErr);

    // A pair added twice is removed twice.
    int a = 0, b = 0;
    // Adds the do-nothing notification with refCon. The unit holds at most 128 pairs, duplicates
    // included.
    const auto add = [&](void* refCon) { return callComponent(unit, kAudioUnitAddRenderNotifySelect, {reinterpret_cast<intptr_t>(&quietNotification), reinterpret_cast<intptr_t>(refCon)}); };
    EXPECT_EQ(add(&a), kNoErr);
    EXPECT_EQ(add(&a), kNoErr);
    // Two copies of (quiet, a) plus 126 of (quiet, b) fill the 128 places, so the next add is
    // refused.
    for (int i = 0; i < 126; ++i)
        EXPECT_EQ(add(&b), kNoErr);
    EXPECT_EQ(add(&b), kMemFullErr);
    // One removal takes out both copies of the a pair: the next two adds succeed and the third is
    // refused again.
    EXPECT_EQ(callComponent(unit, kAudioUnitRemoveRenderNotifySelect, {reinterpret_cast<intptr_t>(&quietNotification), reinterpret_cast<intptr_t>(&a)}), kNoErr);
    EXPECT_EQ(add(&b), kNoErr);
    EXPECT_EQ(add(&b), kNoErr);
    EXPECT_EQ(add(&b), kMemFullErr);
}

TEST(AUWrapEntry, ResetAndInitialize)
{
    WrapperBundle bundle;
    ComponentInstance unit = bundle.open();
    ASSERT_NE(unit, nullptr);
    bundle.journal().clear();
    // Reset is accepted for global scope and refused for output scope with kInvalidScope.
    EXPECT_EQ(callComponent(unit, kAudioUnitResetSelect, {intptr_t(kScopeGlobal), 0}), kNoErr);
    EXPECT_EQ(callComponent(unit, kAudioUnitResetSelect, {intptr_t(kScopeOutput), 0}), kInvalidScope);
    EXPECT_EQ(bundle.journalCount("suspend()") + bundle.journalCount("resume()"), 0) << "uninitialized: nothing but the time";
    EXPECT_EQ(callComponent(unit, kAudioUnitInitializeSelect, {}), kNoErr);
    // A second Initialize is accepted but does nothing more, so resume() is still counted once.
    EXPECT_EQ(callComponent(unit, kAudioUnitInitializeSelect, {}), kNoErr);
    EXPECT_EQ(bundle.journalCount("resume()"), 1);
    // Reset of an initialized unit suspends and resumes the plug-in, once each.
    EXPECT_EQ(callComponent(unit, kAudioUnitResetSelect, {intptr_t(kScopeGlobal), 0}), kNoErr);
    EXPECT_EQ(bundle.journalCount("suspend()"), 1);
    EXPECT_EQ(bundle.journalCount("resume()"), 2);
}

TEST(AUWrapEntry, NullPointersAndShortBlocksAnswerMinus50)
{
    WrapperBundle bundle;
    ComponentInstance unit = bundle.open();
    ASSERT_NE(unit, nullptr);
    uint32_t count = 0;
    // A null size pointer is a parameter error even with a valid data pointer.
    EXPECT_EQ(callComponent(unit, kAudioUnitGetPropertySelect, {intptr_t(kPropertyElementCount), intptr_t(kScopeOutput), 0,
                                                       reinterpret_cast<intptr_t>(&count), 0}),
              kParamErr);
    // A null value pointer for GetParameter is a parameter error.
    EXPECT_EQ(callComponent(unit, kAudioUnitGetParameterSelect, {0, 0, 0, 0}), kParamErr);
    // A block holding only the property id lacks the other four arguments and is refused the same
    // way.
    EXPECT_EQ(callComponent(unit, kAudioUnitGetPropertySelect, {intptr_t(kPropertyElementCount)}), kParamErr);
    uint32_t size = sizeof count;
    EXPECT_EQ(callComponent(unit, kAudioUnitGetPropertySelect, {intptr_t(kPropertyElementCount), intptr_t(kScopeOutput), 0,
                                                       reinterpret_cast<intptr_t>(&count), reinterpret_cast<intptr_t>(&size)}),
              kNoErr);
    // With both pointers given, the output scope reports one element.
    EXPECT_EQ(count, 1u);
    float value = -1.0f;
    EXPECT_EQ(callComponent(unit, kAudioUnitGetParameterSelect, {0, 0, 0, reinterpret_cast<intptr_t>(&value)}), kNoErr);
    // The -1 placed in value is overwritten; the check needs only that the result is not below the
    // parameter's minimum of 0.
    EXPECT_GE(value, 0.0f);
}

TEST(AUWrapEntry, SetPropertyWithoutDataAnswersMinus50)
{
    // Two inputs and soft bypass mean the input-scope and bypass cases address parts the unit has.
    WrapperBundle bundle([](FixtureControl& control) {
        control.inputs = 2;
        control.softBypass = true;
    });
    ComponentInstance unit = bundle.open();
    ASSERT_NE(unit, nullptr);
    struct NullCase {
        const char* name;
        uint32_t id, scope, size;
    };
    // Every property a host may set, with the size it would give.
    const NullCase cases[] = {{"ClassInfo", kPropertyClassInfo, kScopeGlobal, 8},
                              {"MakeConnection", kPropertyMakeConnection, kScopeInput, 16},
                              {"SampleRate", kPropertySampleRate, kScopeGlobal, 8},
                              {"StreamFormat", kPropertyStreamFormat, kScopeOutput, 40},
                              {"MaximumFramesPerSlice", kPropertyMaximumFramesPerSlice, kScopeGlobal, 4},
                              {"BypassEffect", kPropertyBypassEffect, kScopeGlobal, 4},
                              {"SetRenderCallback", kPropertySetRenderCallback, kScopeInput, 16},
                              {"HostCallbacks", kPropertyHostCallbacks, kScopeGlobal, 32},
                              {"HostCallbacks, no size", kPropertyHostCallbacks, kScopeGlobal, 0},
                              {"CurrentPreset", kPropertyCurrentPreset, kScopeGlobal, 16},
                              {"PresentPreset", kPropertyPresentPreset, kScopeGlobal, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Data pointer 0 with a plausible size: every case must answer kParamErr.
        EXPECT_EQ(callComponent(unit, kAudioUnitSetPropertySelect, {intptr_t(c.id), intptr_t(c.scope), 0, 0, intptr_t(c.size)}), kParamErr);
    }
    // Nothing was taken: the unit still renders its slice size and has no host callbacks.
    HostCallbacks callbacks{};
    // Fills the record with 0xEE bytes, so a get that left it unwritten would leave a non-null
    // beatAndTempoProc.
    std::memset(&callbacks, 0xEE, sizeof callbacks);
    uint32_t size = sizeof callbacks;
    EXPECT_EQ(callComponent(unit, kAudioUnitGetPropertySelect, {intptr_t(kPropertyHostCallbacks), intptr_t(kScopeGlobal), 0,
                                                       reinterpret_cast<intptr_t>(&callbacks), reinterpret_cast<intptr_t>(&size)}),
              kNoErr);
    EXPECT_EQ(callbacks.beatAndTempoProc, nullptr);
}

// The shipped bundle as a host enters it: AUWrapEntry, SetProperty (5), HostCallbacks (27), no
// data. The sanitizer builds run it too.
TEST(AUWrapEntry, TheBuiltBundleRefusesHostCallbacksWithoutData)
{
    // Without installed content the test is skipped, except under CI, where it fails.
    if (!fs::exists(getMainPath() + "/data/SetupData.xml")) {
        if (std::getenv("CI") != nullptr)
            FAIL() << "no content in the data folder " << getMainPath();
        GTEST_SKIP() << "no content in the data folder: run scripts/setup to install it";
    }
    // A home of the test's own: the unit converts presets under $HOME/Library/Audio.
    testfiles::TempFolder home;
    // HOME is restored afterwards; an unset HOME comes back as an empty one.
    const std::string savedHome = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    setenv("HOME", home.path().c_str(), 1);
    {
        cf::Ref<cf::Url> url(cf::Url::createWithPath(RDX_VST_BUNDLE, true));
        cf::Ref<cf::BundleValue> bundle(cf::BundleValue::create(url.get()));
        ASSERT_TRUE(bundle);
        std::vector<std::string> errors;
        const std::vector<Component> components = registerBundleComponents(*bundle, &errors);
        ASSERT_EQ(components.size(), 1u);
        int32_t status = 0;
        ComponentInstance unit = openComponent(components[0], &status);
        ASSERT_EQ(status, kNoErr);
        // Both a full size and size 0 are refused when the data pointer is null.
        for (uint32_t size : {32u, 0u}) {
            SCOPED_TRACE(size);
            EXPECT_EQ(callComponent(unit, kAudioUnitSetPropertySelect, {intptr_t(kPropertyHostCallbacks), intptr_t(kScopeGlobal), 0, 0, intptr_t(size)}),
                      kParamErr);
        }
        EXPECT_EQ(closeComponent(unit), kNoErr);
        unregisterComponent(components[0]);
        // The executable is unloaded only after the instance is closed and the component
        // unregistered.
        bundle->unloadExecutable();
    }
    setenv("HOME", savedHome.c_str(), 1);
}

// An Info.plist that is no file is told as such, not as one without a component list.
TEST(AUWrapEntry, ABundleWhoseInfoPlistIsNoFileSaysSo)
{
    testfiles::TempFolder temp;
    const struct {
        const char* what;
        void (*make)(const std::string& path);
    } cases[] = {
        {"a folder", [](const std::string& path) { fs::create_directories(path); }},
        {"a FIFO", [](const std::string& path) { testfiles::makeFifo(path); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = temp.path() + "/" + c.what + ".component";
        const std::string info = folder + "/Contents/Info.plist";
        fs::create_directories(folder + "/Contents");
        c.make(info);
        cf::Ref<cf::Url> url(cf::Url::createWithPath(folder, true));
        cf::Ref<cf::BundleValue> bundle(cf::BundleValue::create(url.get()));
        ASSERT_TRUE(bundle);
        std::vector<std::string> errors;
        // Registration runs under returnsWithoutWaitingOn with the Info.plist path, because
        // opening a FIFO for reading blocks until a writer appears. It must return no component
        // and exactly the one error below.
        testfiles::returnsWithoutWaitingOn(info, [&] { EXPECT_TRUE(registerBundleComponents(*bundle, &errors).empty()); });
        EXPECT_EQ(errors, std::vector<std::string>{"the bundle's Info.plist \"" + info + "\" is not a file"});
    }
}

TEST(AUWrapEntry, FailedOpensLeaveNothing)
{
    struct OpenCase {
        const char* name;
        std::string awConfig;
        bool parameters, factoryPresets;
        int32_t status;
    };
    // Missing resource files fail with kFileNotFoundErr. Every configuration fault fails with
    // -32767, the status statusForCurrentException gives both AUWrapException and FormatException.
    const OpenCase cases[] = {
        {"no AWParameters.txt", kAWConfig, false, true, kFileNotFoundErr},
        {"no AWFactoryPresets.txt", kAWConfig, true, false, kFileNotFoundErr},
        {"CanDoMonoIO missing", "'AWConfig': {'AutoConvertPresets': False, 'PresetIsFXB': False, 'UpdateNameOnLoad': True}", true, true, -32767},
        {"a string for a boolean", "'AWConfig': {'AutoConvertPresets': 'no', 'PresetIsFXB': False, 'UpdateNameOnLoad': True, 'CanDoMonoIO': False}",
         true, true, -32767},
        {"AWConfig no dictionary", "'AWConfig': 3", true, true, -32767},
        {"no AWConfig", "", true, true, -32767},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WrapperBundle bundle(nullptr, c.awConfig, c.parameters, c.factoryPresets);
        int32_t status = 0;
        // A failed open returns null and is not listed, so the destructor has nothing to close.
        EXPECT_EQ(bundle.open(&status), nullptr);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(bundle.fixture.control()->live, 0) << "the plug-in is closed again";
    }
}

TEST(AUWrapEntry, HostQuirkFromTheHostProgramsMainBundle)
{
    struct QuirkCase {
        const char* identifier;
        const char* version;
        int32_t stereoOnMonoBus;  // quirks 2 and 3 allow it
    };
    // Only host versions that select quirk 2 or 3 accept a stereo format on the mono output. 8.0.0
    // gives quirk 3 in AUWrapConfigTest. 7.2.3 gives quirk 1 and 8.0.1 gives 0, so both refuse.
    const QuirkCase cases[] = {{"com.apple.logic.pro", "8.0.0", kNoErr},
                               {"com.apple.logic.pro", "7.2.3", kFormatNotSupported},
                               {"com.apple.logic.pro", "8.0.1", kFormatNotSupported},
                               {"com.apple.garageband", "4.1", kNoErr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.identifier) + " " + c.version);
        cf::BundleValue::setMainBundleInfo(c.identifier, c.version);
        // monoPins gives the unit a mono bus, so a two-channel format is accepted only through the
        // quirk.
        WrapperBundle bundle([](FixtureControl& control) { control.monoPins = true; });
        ComponentInstance unit = bundle.open();
        ASSERT_NE(unit, nullptr);
        const StreamDescription stereo = autest::floatFormat(2);
        EXPECT_EQ(callComponent(unit, kAudioUnitSetPropertySelect, {intptr_t(kPropertyStreamFormat), intptr_t(kScopeOutput), 0,
                                                           reinterpret_cast<intptr_t>(&stereo), intptr_t(sizeof stereo)}),
                  c.stereoOnMonoBus);
    }
    // Clears the main bundle info for later tests.
    cf::BundleValue::setMainBundleInfo(nullptr, nullptr);
}

TEST(AUWrapEntry, IdleTimerOnTheHostsRunLoop)
{
    // Time moves only through advance, so each pump below sees an exact time.
    runloop::ScopedFakeClock clock;
    WrapperBundle bundle;
    ComponentInstance unit = bundle.open();
    ASSERT_NE(unit, nullptr);
    runloop::RunLoop& loop = runloop::RunLoop::current();
    bundle.journal().clear();
    // At 24 ms no idle call has run yet.
    clock.advance(24);
    loop.pump();
    EXPECT_EQ(bundle.journalCount("idle()"), 0);
    for (int step = 0; step < 8; ++step) {  // to 0.1 s in steps of 10 ms (and the first 24)
        // Pumps at 30, 40, 50 and so on up to 100 ms: 24 + 6 + 7 × 10 = 100, as checked next.
        clock.advance(step == 0 ? 6 : 10);
        loop.pump();
    }
    EXPECT_EQ(clock.fake().now(), 100 * runloop::nanosecondsPerMillisecond);
    // Four idle() calls by 100 ms.
    EXPECT_EQ(bundle.journalCount("idle()"), 4);
    EXPECT_EQ(bundle.journalCount("editor.idle()"), 0) << "no editor open";
    // After the close, a further 100 ms of pumping must add no idle() line.
    bundle.close(unit);
    clock.advance(100);
    loop.pump();
    EXPECT_EQ(bundle.journalCount("idle()"), 4) << "the timer goes with the component";
}
