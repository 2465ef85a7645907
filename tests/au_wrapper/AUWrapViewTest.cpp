// The editor view: the CocoaUI property, the view factory a host finds by name in the process's
// class run time, the view the plug-in's editor opens in (a headless host view here), and the
// view's life against the component's. The fixture plug-in has an editor of 800 x 500 unless a
// test says otherwise and notes every editor call.

#include "AUWrapComponent.h"
#include "AUWrapException.h"
#include "AudioUnitRecords.h"
#include "BundleComponents.h"
#include "ClassRegistry.h"
#include "ComponentManager.h"
#include "FixtureBundle.h"
#include "HeadlessView.h"
#include "HostView.h"
#include "Message.h"
#include "String.h"
#include "TestFiles.h"
#include "Url.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

using autest::FixtureBundle;
using namespace platform::component;
namespace cf = platform::cf;
namespace fs = std::filesystem;
namespace objc = platform::objc;
using objc::Object;
using Rect = platform::draw::Rect;

namespace {

// The component identity given to every component that ViewUnit builds; its values are used as
// they stand and are not read back by these tests.
const aupreset::ComponentIdentity kIdentity{0x61756D75, 0x66697874, 0x54657374};

// Writes the two resource files into the bundle folder: a parameter table that holds only its
// header row, and an empty factory preset file. Callers write them before the component over that
// bundle is made.
void writeResources(const std::string& bundle)
{
    const std::string resources = bundle + "/Contents/Resources";
    fs::create_directories(resources);
    testfiles::writeText(resources + "/AWParameters.txt", "Index\tName\tMinimum\tMaximum\tDisplay\tUnit\tDefault\n");
    testfiles::writeText(resources + "/AWFactoryPresets.txt", "");
}

// A component made directly over the fixture plug-in (the wrapper linked into this program).
struct ViewUnit {
    // setUp runs on the fixture's control before the component is built, so options such as
    // hasEditor, editorOpenFails or rect are already in place when the wrapper is made. The
    // default of nullptr keeps the fixture's own settings.
    explicit ViewUnit(const std::function<void(FixtureControl&)>& setUp = nullptr)
    {
        fixture = std::make_unique<FixtureBundle>();
        if (setUp)
            setUp(*fixture->control());
        writeResources(fixture->folder());
        unit = std::make_unique<AUWrapComponent>(this, fixture->bundle(), AWConfig{}, kIdentity, "Test: Fixture", 0);
        // Clearing the journal here means the counts a test takes cover only the calls it makes
        // itself, not those made while the component was built.
        fixture->journal().clear();
    }
    FixtureControl& control() { return *fixture->control(); }
    // Counts journal lines that equal line exactly, so "editor.open()" does not also match
    // "editor.idle()".
    long count(const std::string& line) { return std::count(fixture->journal().begin(), fixture->journal().end(), line); }

    // fixture is declared before unit, so on destruction the component is destroyed first and the
    // fixture bundle it was made over is destroyed after it.
    std::unique_ptr<FixtureBundle> fixture;
    std::unique_ptr<AUWrapComponent> unit;
};

// Turns getPropertyInfo's thrown MacOSException into its status and returns kNoErr when no
// exception is thrown, so tests can compare the error codes directly.
int32_t propertyStatus(AUWrapComponent& unit, uint32_t id, uint32_t scope)
{
    try {
        unit.getPropertyInfo(id, scope, 0);
        return kNoErr;
    } catch (const MacOSException& failure) {
        return failure.status();
    }
}

// The handle of the view's host view; tests compare it with the editorParent that the fixture
// plug-in recorded when its editor opened.
void* parentOf(Object* view)
{
    return objc::send<void*()>(view, "parentHandle");
}

} // namespace

TEST(AUWrapView, CocoaUIOnlyWithAnEditor)
{
    ViewUnit without([](FixtureControl& c) { c.hasEditor = false; });
    // Without an editor the CocoaUI property does not exist: the info call reports
    // kInvalidProperty, and the get call below throws.
    EXPECT_EQ(propertyStatus(*without.unit, kPropertyCocoaUI, kScopeGlobal), kInvalidProperty);
    CocoaViewInfo answer{};
    uint32_t size = sizeof answer;
    EXPECT_THROW(without.unit->getProperty(kPropertyCocoaUI, kScopeGlobal, 0, &answer, size), MacOSException);

    ViewUnit with;
    // Even with an editor, the property is answered only in the global scope.
    EXPECT_EQ(propertyStatus(*with.unit, kPropertyCocoaUI, kScopeOutput), kInvalidScope);
    const AUWrapComponent::PropertyInfo info = with.unit->getPropertyInfo(kPropertyCocoaUI, kScopeGlobal, 0);
    EXPECT_TRUE(info.readable);
    EXPECT_FALSE(info.writable);
    EXPECT_EQ(info.minimumSize, 16u);
    // getProperty writes back through size how many bytes it filled in, and the next line checks
    // that this is 16.
    with.unit->getProperty(kPropertyCocoaUI, kScopeGlobal, 0, &answer, size);
    ASSERT_EQ(size, 16u);
    // cf::as checks the dynamic type, so a value of the wrong kind leaves the pointer null and the
    // ASSERT below fails.
    cf::Ref<cf::Url> location(const_cast<cf::Url*>(cf::as<cf::Url>(static_cast<const cf::Value*>(answer.bundleLocation))));
    cf::Ref<cf::String> name(const_cast<cf::String*>(cf::as<cf::String>(static_cast<const cf::Value*>(answer.className))));
    ASSERT_TRUE(location && name);
    // Only the last path component is compared, which is the bundle folder's name.
    EXPECT_EQ(fs::path(location->path()).filename(), fs::path(with.fixture->folder()).filename());
    // The class is registered in this program's run time under that name.
    objc::RuntimeClass* factory = objc::processRegistry().lookUpClass(name->utf8());
    ASSERT_NE(factory, nullptr) << name->utf8();
    // An rfind at position 0 that returns 0 is a starts-with test on the class name.
    EXPECT_EQ(name->utf8().rfind("AUWrapCocoaViewFactory_", 0), 0u) << name->utf8();
}

TEST(AUWrapView, TheViewHasTheEditorsRectangleAndTheEditorOpensInIt)
{
    ViewUnit fixture;  // rectangle top 0, left 0, bottom 500, right 800
    Object* view = fixture.unit->createView();
    ASSERT_NE(view, nullptr);
    // The frame comes from the editor's rectangle: width is right minus left, 800 - 0 = 800, and
    // height is bottom minus top, 500 - 0 = 500.
    const Rect frame = platform::headless::viewFrame(view);
    EXPECT_EQ(frame.x, 0);
    EXPECT_EQ(frame.y, 0);
    EXPECT_EQ(frame.width, 800);
    EXPECT_EQ(frame.height, 500);
    EXPECT_EQ(fixture.unit->currentView(), view);
    // The view keeps a pointer back to the component that made it, which the lifetime tests below
    // check for null.
    EXPECT_EQ(objc::send<void*()>(view, "wrapper"), fixture.unit.get());
    EXPECT_EQ(objc::send<uint32_t()>(view, "nativeWindow"), 0u) << "the headless back-end has no window";
    EXPECT_TRUE(fixture.unit->plugIn().isEditorOpen());
    EXPECT_EQ(fixture.count("editor.open()"), 1);
    ASSERT_NE(parentOf(view), nullptr);
    EXPECT_EQ(fixture.control().editorParent, parentOf(view)) << "the editor opens in the view's host view";

    // The host releases the view: the editor closes and the component forgets the view.
    view->release();
    EXPECT_EQ(fixture.count("editor.close()"), 1);
    EXPECT_FALSE(fixture.unit->plugIn().isEditorOpen());
    EXPECT_EQ(fixture.unit->currentView(), nullptr);
}

TEST(AUWrapView, EachIdleTickIdlesTheOpenEditorOnce)
{
    ViewUnit fixture;
    Object* view = fixture.unit->createView();
    ASSERT_NE(view, nullptr);
    // The open and getRect calls are cleared away so that only this one tick's calls are counted.
    fixture.fixture->journal().clear();
    // A single tick idles the plug-in and, only while an editor is open, that editor too.
    fixture.unit->idleTimerAction();
    EXPECT_EQ(fixture.count("idle()"), 1);
    EXPECT_EQ(fixture.count("editor.idle()"), 1);
    view->release();
    fixture.fixture->journal().clear();
    fixture.unit->idleTimerAction();
    EXPECT_EQ(fixture.count("idle()"), 1);
    EXPECT_EQ(fixture.count("editor.idle()"), 0) << "no editor open";
}

TEST(AUWrapView, ASecondViewClosesTheFirstsEditorAndTheFirstsReleaseLeavesItAlone)
{
    ViewUnit fixture;
    Object* first = fixture.unit->createView();
    Object* second = fixture.unit->createView();
    ASSERT_NE(first, second);
    EXPECT_EQ(fixture.unit->currentView(), second);
    EXPECT_EQ(objc::send<void*()>(first, "wrapper"), nullptr) << "the first view is detached";
    // First view: getRect, then open. Second view: getRect, then the first editor is closed before
    // the new one opens.
    const std::vector<std::string> expected{"editor.getRect()", "editor.open()", "editor.getRect()", "editor.close()", "editor.open()"};
    std::vector<std::string> editorCalls;
    std::copy_if(fixture.fixture->journal().begin(), fixture.fixture->journal().end(), std::back_inserter(editorCalls),
                 [](const std::string& line) { return line.rfind("editor.", 0) == 0 && line != "editor.idle()"; });
    EXPECT_EQ(editorCalls, expected);
    EXPECT_EQ(fixture.control().editorParent, parentOf(second));

    // The first view was detached when the second was made (its wrapper is null), so releasing it
    // reaches neither the editor nor the component.
    first->release();
    EXPECT_EQ(fixture.count("editor.close()"), 1) << "the old view's release sends nothing";
    EXPECT_EQ(fixture.unit->currentView(), second);
    EXPECT_TRUE(fixture.unit->plugIn().isEditorOpen());
    second->release();
    EXPECT_EQ(fixture.count("editor.close()"), 2);
    EXPECT_EQ(fixture.unit->currentView(), nullptr);
}

TEST(AUWrapView, AViewReleasedAfterTheComponentClosedNeverCallsIt)
{
    ViewUnit fixture;
    Object* view = fixture.unit->createView();
    // Destroying the component while the host still holds the view must close the editor and clear
    // the view's pointer back to the component.
    fixture.unit.reset();  // the editor closes with the plug-in
    EXPECT_EQ(fixture.count("editor.close()"), 1);
    EXPECT_EQ(objc::send<void*()>(view, "wrapper"), nullptr);
    // The journal size is recorded so the check after the release can show that the release added
    // no line at all.
    const std::size_t lines = fixture.fixture->journal().size();
    view->release();  // under the sanitizers a call into the deleted component would be reported
    EXPECT_EQ(fixture.fixture->journal().size(), lines);
}

TEST(AUWrapView, ThePlugInsResizeSetsTheViewsSize)
{
    ViewUnit fixture;
    // There is no view yet, so this call has nothing to size.
    fixture.unit->resizeWindow(fixture.unit->plugIn(), 640, 480);  // no view: nothing
    Object* view = fixture.unit->createView();
    fixture.unit->resizeWindow(fixture.unit->plugIn(), 640, 480);
    Rect frame = platform::headless::viewFrame(view);
    EXPECT_EQ(frame.width, 640);
    EXPECT_EQ(frame.height, 480);
    // A zero width or a negative height is refused, and the frame stays at 640 x 480.
    fixture.unit->resizeWindow(fixture.unit->plugIn(), 0, -3);  // no such size: kept
    frame = platform::headless::viewFrame(view);
    EXPECT_EQ(frame.width, 640);
    EXPECT_EQ(frame.height, 480);
    view->release();
}

TEST(AUWrapView, AnEditorThatDoesNotOpenLeavesNoViewBehind)
{
    ViewUnit failing([](FixtureControl& c) { c.editorOpenFails = true; });
    try {
        failing.unit->createView();
        ADD_FAILURE() << "no exception";
    } catch (const AUWrapException& failure) {
        EXPECT_STREQ(failure.what(), "VST could not open editor");
    }
    // The failed open is still followed by exactly one close, so the plug-in is left with no
    // editor open.
    EXPECT_EQ(failing.count("editor.close()"), 1);
    EXPECT_FALSE(failing.unit->plugIn().isEditorOpen());
    EXPECT_EQ(failing.unit->currentView(), nullptr);

    // A 0 x 0 rectangle is refused before the editor is asked to open.
    ViewUnit empty([](FixtureControl& c) { c.rect = ERect{0, 0, 0, 0}; });
    EXPECT_THROW(empty.unit->createView(), AUWrapException);
    EXPECT_EQ(empty.count("editor.open()"), 0);
}

// A host's path: the unit in a bundle of its own (the wrapper and the fixture in one shared object
// that hides its symbols), opened through the Component Manager; the factory class found by the
// CocoaUI property's name in this program's run time, which the bundle's registry joined.
TEST(AUWrapView, AHostFindsTheBundlesFactoryByNameAndGetsTheView)
{
    FixtureBundle fixture(AU_TEST_WRAPPER_MODULE);
    writeResources(fixture.folder());
    int status = 0;
    // A Python literal that plistlib turns into the bundle's Info.plist, with one AudioComponents
    // entry whose factory function is AUWrapEntry.
    const std::string plist =
        "{'CFBundleIdentifier': 'com.example.view-probe', 'AWConfig': {'AutoConvertPresets': False, 'PresetIsFXB': False, "
        "'UpdateNameOnLoad': False, 'CanDoMonoIO': False}, 'AudioComponents': [{'type': 'aumu', 'subtype': 'fixt', "
        "'manufacturer': 'Test', 'name': 'Test: Fixture', 'version': 1, 'factoryFunction': 'AUWrapEntry'}]}";
    // stderr is folded into the output so that a failed script shows its message in the ASSERT
    // below.
    const std::string output = testfiles::runCommand(
        std::string(PYTHON3) + " -c "
            + testfiles::shellQuoted("import plistlib,sys; open(sys.argv[1],'wb').write(plistlib.dumps(" + plist + "))") + " "
            + testfiles::shellQuoted(fixture.folder() + "/Contents/Info.plist") + " 2>&1",
        status);
    ASSERT_EQ(status, 0) << output;
    std::vector<std::string> errors;
    // The single AudioComponents entry yields exactly one registered component.
    const std::vector<Component> components = registerBundleComponents(*fixture.bundle(), &errors);
    ASSERT_EQ(components.size(), 1u);
    int32_t opened = 0;
    ComponentInstance unit = openComponent(components[0], &opened);
    ASSERT_EQ(opened, kNoErr);

    CocoaViewInfo answer{};
    uint32_t size = sizeof answer;
    // The same call a host makes through the Component Manager: property id, scope, element 0,
    // then the addresses of the answer and of its size.
    ASSERT_EQ(callComponent(unit, kAudioUnitGetPropertySelect, {intptr_t(kPropertyCocoaUI), intptr_t(kScopeGlobal), 0,
                                                                reinterpret_cast<intptr_t>(&answer), reinterpret_cast<intptr_t>(&size)}),
              kNoErr);
    // Only plain values read here: the strings are the bundle's.
    const auto* nameValue = static_cast<const cf::Value*>(answer.className);
    // The name is copied into a std::string before the value is released below, so it stays usable
    // after the release.
    const std::string name = static_cast<const cf::String*>(nameValue)->utf8();
    // The suffix is the bundle identifier with its punctuation turned into underscores:
    // com.example.view-probe becomes com_example_view_probe.
    EXPECT_EQ(name, "AUWrapCocoaViewFactory_com_example_view_probe") << "a suffix of the bundle's";
    static_cast<const cf::Value*>(answer.bundleLocation)->release();
    nameValue->release();

    objc::RuntimeClass* factoryClass = objc::processRegistry().lookUpClass(name);
    ASSERT_NE(factoryClass, nullptr) << "the bundle's registry joined this program's";
    // The lookup goes through this program's registry, yet the class it finds belongs to the
    // bundle's own registry.
    EXPECT_NE(&factoryClass->registry(), &objc::processRegistry()) << "the class is the bundle's own";
    // Made the way a host makes it, with createInstance followed by init.
    Object* factory = objc::send<Object*()>(factoryClass->createInstance(), "init");
    EXPECT_EQ(objc::send<uint32_t()>(factory, "interfaceVersion"), 0u);
    EXPECT_STREQ(objc::send<const char*()>(factory, "description"), "Editor");
    Object* view = objc::send<Object*(void*, ViewSize)>(factory, "uiViewForAudioUnit:withSize:", static_cast<void*>(unit),
                                                        ViewSize{100, 100});
    // The factory is released as soon as it has made the view, and the view is still used after
    // that.
    factory->release();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getClass()->name(), "AUWrapCocoaView_com_example_view_probe");
    EXPECT_NE(objc::send<void*()>(view, "wrapper"), nullptr);
    EXPECT_EQ(fixture.control()->editorParent, objc::send<void*()>(view, "parentHandle"));
    view->release();
    // Releasing the view closes the editor it opened, exactly once.
    EXPECT_EQ(std::count(fixture.journal().begin(), fixture.journal().end(), "editor.close()"), 1);

    // A unit of no bundle's gets no view.
    factory = objc::send<Object*()>(factoryClass->createInstance(), "init");
    // A null unit gets no view from the factory.
    EXPECT_EQ((objc::send<Object*(void*, ViewSize)>(factory, "uiViewForAudioUnit:withSize:", nullptr, ViewSize{})), nullptr);
    factory->release();

    // The instance is closed before its component is unregistered.
    EXPECT_EQ(closeComponent(unit), kNoErr);
    unregisterComponent(components[0]);
}
