// The toolkit finds the plug-in's bundle when its library is loaded: a probe library is copied
// into a bundle layout of the test's own and loaded from there.

#include "ImageFixtures.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

TEST(BundleLoad, LibraryFindsTheBundleAroundItsOwnFileAndLoadsSkinsFromIt)
{
    testfiles::TempFolder folder;
    const std::string bundle = folder.file("Probe.vst");
    const std::string library = bundle + "/Contents/x86_64-linux/Probe.so";
    fs::create_directories(bundle + "/Contents/x86_64-linux");
    fs::create_directories(bundle + "/Contents/Resources");
    fs::copy_file(RDX_BUNDLE_PROBE, library);
    ASSERT_TRUE(fixtures::writePng(bundle + "/Contents/Resources/Skin.png", 6, 2, fixtures::PngKind::rgba8,
                                   [](int, int) { return fixtures::Rgba{1, 2, 3, 255}; }));

    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto bundleFolder = reinterpret_cast<const char* (*)()>(dlsym(handle, "rdxProbeBundleFolder"));
    auto bitmapWidth = reinterpret_cast<long (*)(const char*)>(dlsym(handle, "rdxProbeBitmapWidth"));
    ASSERT_NE(bundleFolder, nullptr);
    ASSERT_NE(bitmapWidth, nullptr);

    EXPECT_EQ(std::string(bundleFolder()), bundle);
    EXPECT_EQ(bitmapWidth("Skin.png"), 6);
    testing::internal::CaptureStderr();
    EXPECT_EQ(bitmapWidth("Missing.png"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "*** Bitmap Nr.:0 not found.\n");
    // The library stays loaded until exit: closing it would unload cairo and fontconfig with it,
    // whose caches the leak checker then reports.
}
