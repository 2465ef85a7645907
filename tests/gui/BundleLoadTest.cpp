// The toolkit finds the plug-in's bundle when its library is loaded: a probe library is copied
// into a bundle layout of the test's own and loaded from there.

#include "ImageFixtures.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

// The bundle layout is Probe.vst/Contents/x86_64-linux/Probe.so, so the library's file sits three
// components below the bundle folder the toolkit must report; the skin goes in Contents/Resources.
TEST(BundleLoad, LibraryFindsTheBundleAroundItsOwnFileAndLoadsSkinsFromIt)
{
    testfiles::TempFolder folder;
    const std::string bundle = folder.file("Probe.vst");
    const std::string library = bundle + "/Contents/x86_64-linux/Probe.so";
    fs::create_directories(bundle + "/Contents/x86_64-linux");
    fs::create_directories(bundle + "/Contents/Resources");
    fs::copy_file(RDX_BUNDLE_PROBE, library);
    // The skin is a 6 by 2 RGBA PNG of one flat colour; only its width, 6, is checked later,
    // through a bitmap the library loads by its bare name.
    ASSERT_TRUE(fixtures::writePng(bundle + "/Contents/Resources/Skin.png", 6, 2, fixtures::PngKind::rgba8,
                                   [](int, int) { return fixtures::Rgba{1, 2, 3, 255}; }));

    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here with the dlerror
    // text; RTLD_LOCAL keeps this copy's symbols out of the global namespace.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    // The probe functions are looked up by their exported C names and cast to the signatures they
    // are defined with in the probe library.
    auto bundleFolder = reinterpret_cast<const char* (*)()>(dlsym(handle, "rdxProbeBundleFolder"));
    auto bitmapWidth = reinterpret_cast<long (*)(const char*)>(dlsym(handle, "rdxProbeBitmapWidth"));
    ASSERT_NE(bundleFolder, nullptr);
    ASSERT_NE(bitmapWidth, nullptr);

    // The toolkit must report exactly the string built above, compared as a whole.
    EXPECT_EQ(std::string(bundleFolder()), bundle);
    EXPECT_EQ(bitmapWidth("Skin.png"), 6);
    // A missing resource gives width 0 and one line on standard error; capturing it keeps that
    // line out of the test output and lets its exact text be checked.
    testing::internal::CaptureStderr();
    EXPECT_EQ(bitmapWidth("Missing.png"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "*** Bitmap Nr.:0 not found.\n");
    // The library stays loaded until exit: closing it would unload cairo and fontconfig with it,
    // whose caches the leak checker then reports.
}

namespace {

// Opens one copy of the probe library and looks up the four functions the reference tests use; it
// has no destructor, so every copy it opens stays loaded for the rest of the run.
struct ProbeLibrary {
    explicit ProbeLibrary(const std::string& path) : handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        // On a failed open the function pointers keep their null initialisers, so ready() reports
        // false and dlerror() still gives the reason for the assertion message.
        if (!handle)
            return;
        references = reinterpret_cast<long (*)()>(dlsym(handle, "rdxProbeBundleReferences"));
        makeEditor = reinterpret_cast<void* (*)()>(dlsym(handle, "rdxProbeMakeEditor"));
        destroyEditor = reinterpret_cast<void (*)(void*)>(dlsym(handle, "rdxProbeDestroyEditor"));
        overrideBundle = reinterpret_cast<void (*)(const char*)>(dlsym(handle, "rdxProbeOverrideBundle"));
    }
    bool ready() const { return handle && references && makeEditor && destroyEditor && overrideBundle; }

    void* handle;
    long (*references)() = nullptr;
    void* (*makeEditor)() = nullptr;
    void (*destroyEditor)(void*) = nullptr;
    void (*overrideBundle)(const char*) = nullptr;
};

} // namespace

TEST(BundleLoad, EachEditorTakesOneReferenceAndGivesItBack)
{
    testfiles::TempFolder folder;
    const std::string bundle = folder.file("Editors.vst");
    const std::string library = bundle + "/Contents/x86_64-linux/Editors.so";
    fs::create_directories(bundle + "/Contents/x86_64-linux");
    fs::copy_file(RDX_BUNDLE_PROBE, library);
    ProbeLibrary probe(library);
    ASSERT_TRUE(probe.ready()) << dlerror();

    // Every later count is checked relative to this one, the reference the library takes on its
    // own bundle when it is loaded.
    const long atLoad = probe.references();   // the library's own
    EXPECT_EQ(atLoad, 1);
    // The two editors overlap: the first is destroyed while the second still lives, so each must
    // add and remove exactly one reference, whatever the order.
    void* first = probe.makeEditor();
    void* second = probe.makeEditor();
    EXPECT_EQ(probe.references(), atLoad + 2);
    probe.destroyEditor(first);
    EXPECT_EQ(probe.references(), atLoad + 1);
    probe.destroyEditor(second);
    EXPECT_EQ(probe.references(), atLoad);
}

TEST(BundleLoad, EditorWhoseLibraryHasNoBundleChangesNoReference)
{
    // Loaded as "./Lone.so" from its own folder: there are no three components above its file.
    testfiles::TempFolder folder;
    fs::copy_file(RDX_BUNDLE_PROBE, folder.file("Lone.so"));
    // An empty bundle with only a Resources folder, used below as the override target.
    fs::create_directories(folder.file("Other.vst/Contents/Resources"));
    const fs::path before = fs::current_path();
    // The working directory moves into the temporary folder only for the dlopen, so the relative
    // path resolves there, and is put back at once for the rest of the run.
    fs::current_path(folder.file(""));
    ProbeLibrary probe("./Lone.so");
    fs::current_path(before);
    ASSERT_TRUE(probe.ready()) << dlerror();

    // -1 means the toolkit has no bundle at all; making and destroying an editor must leave it
    // without one.
    EXPECT_EQ(probe.references(), -1);
    void* editor = probe.makeEditor();
    EXPECT_EQ(probe.references(), -1);
    probe.destroyEditor(editor);

    probe.overrideBundle(folder.file("Other.vst").c_str());   // a test's bundle stays as it is
    // After the override the count is 1 and editors no longer change it, unlike the bundle found
    // at load in the previous test.
    EXPECT_EQ(probe.references(), 1);
    editor = probe.makeEditor();
    EXPECT_EQ(probe.references(), 1);
    probe.destroyEditor(editor);
    EXPECT_EQ(probe.references(), 1);
}
