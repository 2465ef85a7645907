/*
 * Tests bundle helpers: bundleFolderFromImagePath turns a loaded file's path into the folder three
 * components above it, imagePathOf names the file on disk that holds a given code address, and
 * Bundle objects are shared per folder by reference count and look up resources only as regular
 * files inside Contents/Resources.
 */
#include "Bundle.h"
#include "BundlePath.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

using platform::bundle::Bundle;

namespace {

// Its address is a point inside the test executable for imagePathOf; the return value itself is
// never used.
int functionInThisProgram()
{
    return 7;
}

} // namespace

TEST(BundlePath, BundleFolderIsThreeComponentsAboveTheFile)
{
    struct PathCase {
        const char* image;
        const char* folder;
    };
    // Doubled and trailing slashes are collapsed before counting; a path with fewer than three
    // components above the file gives ""; a relative path stays relative; "/Contents/MacOS/Drum"
    // leaves the root "/".
    const PathCase cases[] = {
        {"/Library/Audio/Plug-Ins/VST/Drum.vst/Contents/x86_64-linux/Drum.so", "/Library/Audio/Plug-Ins/VST/Drum.vst"},
        {"/a//Drum.vst//Contents/MacOS/Drum", "/a/Drum.vst"},
        {"/a/Drum.vst/Contents/MacOS/Drum/", "/a/Drum.vst"},
        {"/Contents/MacOS/Drum", "/"},
        {"/MacOS/Drum", ""},
        {"build/Drum.vst/Contents/MacOS/Drum", "build/Drum.vst"},
        {"./Drum", ""},
        {"Contents/MacOS/Drum", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        EXPECT_EQ(platform::bundle::bundleFolderFromImagePath(c.image), c.folder);
    }
}

TEST(BundlePath, ImagePathNamesTheFileThatHoldsTheAddress)
{
    // canonical resolves the /proc link and any symlinks, so both sides compare as real paths.
    const auto self = std::filesystem::canonical("/proc/self/exe");
    const std::string here = platform::bundle::imagePathOf(reinterpret_cast<const void*>(&functionInThisProgram));
    ASSERT_FALSE(here.empty());
    EXPECT_EQ(std::filesystem::canonical(here), self);
    // getpid lives in the C library (and the sanitizers leave it alone).
    const std::string libc = platform::bundle::imagePathOf(reinterpret_cast<const void*>(&::getpid));
    EXPECT_NE(libc.find("libc.so"), std::string::npos) << libc;
    // A null address gives an empty string.
    EXPECT_EQ(platform::bundle::imagePathOf(nullptr), "");
}

TEST(Bundle, OneObjectPerFolderSharedByReferenceCount)
{
    Bundle* first = Bundle::create("/some/Drum.vst");
    Bundle* again = Bundle::create("/some/Drum.vst");
    Bundle* other = Bundle::create("/other/Drum.vst");
    ASSERT_NE(first, nullptr);
    // The second create for the same folder returns the existing object and raises its count to 2.
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    EXPECT_EQ(first->referenceCount(), 2);
    EXPECT_EQ(other->referenceCount(), 1);
    EXPECT_EQ(first->folder(), "/some/Drum.vst");
    again->release();
    first->release();
    other->release();
    // Gone with its last reference: the next one for the folder is new.
    Bundle* fresh = Bundle::create("/some/Drum.vst");
    EXPECT_EQ(fresh->referenceCount(), 1);
    fresh->release();
    // An empty folder yields no bundle at all.
    EXPECT_EQ(Bundle::create(""), nullptr);
}

TEST(Bundle, ResourcesAreFilesInContentsResources)
{
    testfiles::TempFolder folder;
    const std::string root = folder.file("Drum.vst");
    const std::string resources = root + "/Contents/Resources";
    // A directory named like a resource, so a lookup that matched any entry would wrongly find
    // "Folder.png".
    std::filesystem::create_directories(resources + "/Folder.png");
    testfiles::writeBytes(resources + "/Background.png", {1});
    testfiles::writeBytes(resources + "/bmp00012.jpg", {1});
    // A regular file just outside the resources folder, for the rows that try to climb out with
    // "..".
    testfiles::writeBytes(root + "/Contents/Outside.png", {1});
    Bundle* bundle = Bundle::create(root);
    struct LookupCase {
        const char* name;
        const char* extension;
        const char* found;   // relative to the resources folder; "" for none
    };
    // The extension is appended after a dot, and an empty one takes the name as given; names or
    // extensions leading out of the folder, a directory, a missing file and an empty name all give
    // "".
    const LookupCase cases[] = {
        {"Background.png", "", "Background.png"},
        {"Background", "png", "Background.png"},
        {"Background", "", ""},
        {"bmp00012", "jpg", "bmp00012.jpg"},
        {"bmp00012", "png", ""},
        {"Folder.png", "", ""},
        {"../Outside.png", "", ""},
        {"Outside", "/../../Outside.png", ""},
        {"", "png", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.extension);
        // Expected paths are absolute under resources, or empty for no match.
        const std::string expected = *c.found ? resources + "/" + c.found : std::string();
        EXPECT_EQ(bundle->resourcePath(c.name, c.extension), expected);
    }
    bundle->release();
}
