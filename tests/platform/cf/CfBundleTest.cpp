/*
 * Tests the C++ CF layer: Url path normalization and component edits, BundleValue creation from a
 * folder, lookup of resources by type, Info.plist reading with its problem messages, executable
 * loading through the dynamic loader, and the main-bundle hook. Helpers build bundle folders
 * inside a TempFolder, and each case adds only the Resources, Info.plist or executables it needs.
 * Every executable is a copy of CF_PROBE_MODULE placed in Contents/<arch>-linux, so whichever file
 * is loaded exports cfProbeAnswer. The load tests check that BundleValues for one folder share the
 * loaded state, and that unloading closes only the handle the bundle's own load opened.
 */
#include "BundleValue.h"
#include "Collections.h"
#include "NestedPlist.h"
#include "String.h"
#include "TestFiles.h"
#include "Url.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>

using namespace platform::cf;
namespace fs = std::filesystem;

namespace {

// The folder the bundle layout puts executables of this build in.
#if defined(__x86_64__)
const char* const executableFolder = "x86_64-linux";
#elif defined(__i386__)
const char* const executableFolder = "i386-linux";
#elif defined(__aarch64__)
const char* const executableFolder = "aarch64-linux";
#endif

// Names the executable "Probe", so the load test expects Probe.so to be chosen over Other.so.
const char* const infoWithExecutable = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>CFBundleIdentifier</key>
	<string>com.brennicaudio.test</string>
	<key>CFBundleExecutable</key>
	<string>Probe</string>
</dict>
</plist>
)";

// A bundle folder "<parent>/<name>" with Contents/ and what a case asks for.
std::string makeBundle(const std::string& parent, const std::string& name)
{
    // Only Contents/ is made; callers add whatever a case asks for.
    const std::string folder = parent + "/" + name;
    fs::create_directories(folder + "/Contents");
    return folder;
}

Ref<BundleValue> bundleAt(const std::string& folder)
{
    Ref<Url> url(Url::createWithPath(folder, true));
    // The returned Ref is empty when the folder is missing or is a plain file.
    return Ref<BundleValue>(BundleValue::create(url.get()));
}

// Turns the array into path strings so one vector comparison checks both content and order; each
// element is taken as a Url.
std::vector<std::string> pathsOf(const Array* urls)
{
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < urls->size(); ++i)
        paths.push_back(as<Url>(urls->at(i))->path());
    return paths;
}

} // namespace

TEST(CfUrl, PathsInAndOut)
{
    struct PathCase {
        const char* path;
        const char* stored;
    };
    // Stored paths drop doubled slashes, "." components and a trailing slash, and keep non-ASCII
    // characters unchanged; "/" alone stays "/".
    const PathCase cases[] = {
        {"/Library/Audio/Plug-Ins/Components/Drum Machine.component", "/Library/Audio/Plug-Ins/Components/Drum Machine.component"},
        {"/tmp//Grüße ☃/./x/", "/tmp/Grüße ☃/x"},
        {"/", "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Ref<Url> url(Url::createWithPath(c.path, true));
        ASSERT_TRUE(url);
        EXPECT_EQ(url->path(), c.stored);
    }
    // An empty path gives no Url at all.
    EXPECT_EQ(Url::createWithPath("", false), nullptr);
    Ref<Url> relative(Url::createWithPath("some file", false));
    // A relative path is resolved against the current directory when the Url is made.
    EXPECT_EQ(relative->path(), fs::current_path().string() + "/some file");
}

TEST(CfUrl, ThreeRemovalsFromTheExecutableGiveTheBundle)
{
    Ref<Url> url(Url::createWithPath("/Plug Ins/Drüm.vst/Contents/x86_64-linux/X.so", false));
    EXPECT_EQ(url->lastComponent(), "X.so");
    // The three removals drop X.so, x86_64-linux and Contents in turn; the result counts as a
    // directory though it came from a file path.
    for (int i = 0; i < 3; ++i)
        url = Ref<Url>(url->createRemovingLastComponent());
    ASSERT_TRUE(url);
    EXPECT_EQ(url->path(), "/Plug Ins/Drüm.vst");
    EXPECT_TRUE(url->isDirectory());

    Ref<Url> top(Url::createWithPath("/Top", true));
    Ref<Url> root(top->createRemovingLastComponent());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->path(), "/");
    // The root has no parent, so removing from it gives null.
    EXPECT_EQ(root->createRemovingLastComponent(), nullptr);

    Ref<Url> resource(root->createAppendingComponent("Resources", true));
    EXPECT_EQ(resource->path(), "/Resources");
    // Appending rejects a component that contains a slash or is empty.
    EXPECT_EQ(root->createAppendingComponent("a/b", false), nullptr);
    EXPECT_EQ(root->createAppendingComponent("", false), nullptr);
}

TEST(CfBundle, ResourcesOfAType)
{
    testfiles::TempFolder temp;
    struct ResourceCase {
        const char* name;
        std::vector<std::string> entries;  // ending in "/" for a folder, "@" for a symlink
        std::vector<std::string> found;
    };
    // Only names ending in ".vst" exactly are found, whether folder, file or symlink; "c.VST",
    // "x.vstx" and the bare "vst" folder are not, and A.vst comes before B.vst.
    const ResourceCase cases[] = {
        {"None Here.component", {"AWParameters.txt", "skin.png", "vst/"}, {}},
        {"One Folder.component", {"AWParameters.txt", "Drüm.vst/"}, {"Drüm.vst"}},
        {"Link And File.component", {"A.vst@", "B.vst", "c.VST", "x.vstx"}, {"A.vst", "B.vst"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = makeBundle(temp.path(), c.name);
        const std::string resources = folder + "/Contents/Resources";
        fs::create_directories(resources);
        for (std::string entry : c.entries) {
            const char kind = entry.back();
            if (kind == '/') {
                fs::create_directories(resources + "/" + entry);
            } else if (kind == '@') {
                entry.pop_back();
                // The link points at a directory, and the found entry keeps the link's own path,
                // not its target.
                fs::create_directory_symlink(temp.path(), resources + "/" + entry);
            } else {
                testfiles::writeText(resources + "/" + entry, "x");
            }
        }
        Ref<BundleValue> bundle(bundleAt(folder));
        ASSERT_TRUE(bundle);
        Ref<Url> resourcesUrl(bundle->copyResourcesUrl());
        ASSERT_TRUE(resourcesUrl);
        EXPECT_EQ(resourcesUrl->path(), resources);
        Ref<Array> urls(bundle->copyResourceUrlsOfType("vst"));
        std::vector<std::string> expected;
        for (const auto& name : c.found)
            expected.push_back(resources + "/" + name);
        EXPECT_EQ(pathsOf(urls.get()), expected);
    }
}

TEST(CfBundle, NoResourcesFolderAndNoBundle)
{
    testfiles::TempFolder temp;
    Ref<BundleValue> bundle(bundleAt(makeBundle(temp.path(), "Bare.component")));
    ASSERT_TRUE(bundle);
    // Without Contents/Resources there is no resources URL, but type lookup still returns an empty
    // array rather than null.
    EXPECT_EQ(bundle->copyResourcesUrl(), nullptr);
    EXPECT_EQ(Ref<Array>(bundle->copyResourceUrlsOfType("vst"))->size(), 0u);
    // A missing folder, a plain file and a null URL all give no bundle.
    EXPECT_FALSE(bundleAt(temp.file("missing.component")));
    testfiles::writeText(temp.file("plain file"), "x");
    EXPECT_FALSE(bundleAt(temp.file("plain file")));
    EXPECT_EQ(BundleValue::create(nullptr), nullptr);
}

TEST(CfBundle, InfoDictionary)
{
    testfiles::TempFolder temp;
    struct InfoCase {
        const char* name;
        const char* info;      // null: no Info.plist
        bool asFolder;         // Info.plist is a folder, so it cannot be read
        const char* identifier;
        const char* problem;   // after the file's path in quotes
    };
    // 54 bytes of a binary list whose dictionary key once made the reader abort the process.
    const std::string abortingKey = testfiles::hostileBinaryForms().back().bytes;
    // Each problem is the Info.plist path in double quotes followed by the case text, e.g.
    // "\"<folder>/Contents/Info.plist\" is missing"; a readable list leaves the problem empty.
    const InfoCase cases[] = {
        {"Good.component", infoWithExecutable, false, "com.brennicaudio.test", nullptr},
        {"Missing.component", nullptr, false, nullptr, " is missing"},
        {"Unreadable.component", nullptr, true, nullptr, " is not a file"},
        {"Garbage.component", "<plist><dict><key>a</key>", false, nullptr, " cannot be read as a property list: the property list ends before </plist>"},
        {"Broken.component", "<plist><dict><key>a</key></plist>", false, nullptr, " is not a well-formed XML property list"},
        {"Array.component", "<plist><array/></plist>", false, nullptr, " holds no dictionary"},
        {"Binary.component", abortingKey.c_str(), false, nullptr,
         " cannot be read as a property list: it is a binary property list, and only XML property lists are read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = makeBundle(temp.path(), c.name);
        // The binary case is picked by pointer and written as raw bytes, because its bytes may
        // hold zeros that would end a C string early.
        if (c.info == abortingKey.c_str())
            testfiles::writeBytes(folder + "/Contents/Info.plist", std::vector<unsigned char>(abortingKey.begin(), abortingKey.end()));
        else if (c.info != nullptr)
            testfiles::writeText(folder + "/Contents/Info.plist", c.info);
        // A folder at the Info.plist path makes the file unreadable.
        if (c.asFolder)
            fs::create_directories(folder + "/Contents/Info.plist");
        Ref<BundleValue> bundle(bundleAt(folder));
        ASSERT_TRUE(bundle);
        // A dictionary exists exactly when an identifier is expected.
        EXPECT_EQ(bundle->infoDictionary() != nullptr, c.identifier != nullptr);
        EXPECT_EQ(bundle->infoProblem(), c.problem ? "\"" + folder + "/Contents/Info.plist\"" + c.problem : "");
        if (c.identifier != nullptr) {
            ASSERT_TRUE(bundle->identifier());
            EXPECT_EQ(bundle->identifier()->utf8(), c.identifier);
            // Repeated calls return the same pointer, so the dictionary is read once and kept.
            EXPECT_EQ(bundle->infoDictionary(), bundle->infoDictionary());
        } else {
            EXPECT_EQ(bundle->identifier(), nullptr);
        }
    }
}

TEST(CfBundle, LoadsFindsAndUnloadsTheExecutable)
{
    testfiles::TempFolder temp;
    struct LoadCase {
        const char* name;
        const char* info;
        std::vector<std::string> files;  // in Contents/<arch>-linux; the first is the probe
        bool loads;
    };
    // With CFBundleExecutable, the named file loads though another exists; without Info.plist a
    // single file loads whatever its name, while two unnamed files or none fail to load.
    const LoadCase cases[] = {
        {"Named Bündle.vst", infoWithExecutable, {"Probe.so", "Other.so"}, true},
        {"Only One.vst", nullptr, {"Whatever.so"}, true},
        {"Two Unnamed.vst", nullptr, {"A.so", "B.so"}, false},
        {"Empty.vst", nullptr, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = makeBundle(temp.path(), c.name);
        if (c.info != nullptr)
            testfiles::writeText(folder + "/Contents/Info.plist", c.info);
        const std::string binaries = folder + "/Contents/" + executableFolder;
        fs::create_directories(binaries);
        for (const auto& file : c.files)
            fs::copy_file(CF_PROBE_MODULE, binaries + "/" + file);
        Ref<BundleValue> bundle(bundleAt(folder));
        ASSERT_TRUE(bundle);
        EXPECT_FALSE(bundle->isExecutableLoaded());
        EXPECT_EQ(bundle->function("cfProbeAnswer"), nullptr);
        ASSERT_EQ(bundle->loadExecutable(), c.loads);
        EXPECT_EQ(bundle->isExecutableLoaded(), c.loads);
        if (!c.loads)
            continue;
        // The first file is the one each loading case expects to be loaded.
        const std::string path = binaries + "/" + c.files[0];
        // A second value for the folder shares the loaded executable.
        Ref<BundleValue> again(bundleAt(folder));
        EXPECT_TRUE(again->isExecutableLoaded());
        EXPECT_TRUE(again->loadExecutable());
        auto* answer = reinterpret_cast<int (*)()>(bundle->function("cfProbeAnswer"));
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer(), 42);
        EXPECT_EQ(bundle->function("noSuchFunction"), nullptr);
        // Only one unload follows, although both values called loadExecutable; the dlopen check
        // below needs this to close everything, so the second load added no count.
        bundle->unloadExecutable();
        EXPECT_FALSE(bundle->isExecutableLoaded());
        EXPECT_FALSE(again->isExecutableLoaded());
        // The dynamic loader's count is back to zero: the object is gone from the process.
        EXPECT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    }
}

TEST(CfBundle, UnloadClosesOnlyWhatTheLoadOpened)
{
    testfiles::TempFolder temp;
    const std::string folder = makeBundle(temp.path(), "Shared.vst");
    const std::string binaries = folder + "/Contents/" + executableFolder;
    fs::create_directories(binaries);
    const std::string path = binaries + "/Shared.so";
    fs::copy_file(CF_PROBE_MODULE, path);
    // The test takes its own handle first, so the library is already open when the bundle loads
    // it.
    void* ours = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(ours, nullptr);
    {
        Ref<BundleValue> bundle(bundleAt(folder));
        ASSERT_TRUE(bundle->loadExecutable());
        // The second unload must not close anything beyond the one handle the load opened.
        bundle->unloadExecutable();
        bundle->unloadExecutable();
    }
    void* still = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    // The NOLOAD dlopen added a reference, so both it and ours are closed before the count can
    // reach zero.
    EXPECT_EQ(still, ours);
    if (still != nullptr)
        dlclose(still);
    dlclose(ours);
    EXPECT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST(CfBundle, MainBundleComesFromTheHook)
{
    // Without the hook there is no main bundle.
    EXPECT_EQ(BundleValue::copyMain(), nullptr);
    // The main bundle is built from an identifier and a version, with no folder; the version
    // appears under CFBundleShortVersionString.
    BundleValue::setMainBundleInfo("com.apple.logic.pro", "8.0.0");
    {
        Ref<BundleValue> main(BundleValue::copyMain());
        ASSERT_TRUE(main);
        ASSERT_TRUE(main->identifier());
        EXPECT_EQ(main->identifier()->utf8(), "com.apple.logic.pro");
        const String* version = as<String>(main->infoValue("CFBundleShortVersionString"));
        ASSERT_TRUE(version);
        EXPECT_EQ(version->utf8(), "8.0.0");
    }
    // A null version leaves that key absent from the main bundle's info.
    BundleValue::setMainBundleInfo("com.apple.garageband", nullptr);
    {
        Ref<BundleValue> main(BundleValue::copyMain());
        ASSERT_TRUE(main);
        EXPECT_EQ(main->infoValue("CFBundleShortVersionString"), nullptr);
    }
    // Clearing the identifier removes the main bundle again.
    BundleValue::setMainBundleInfo(nullptr, nullptr);
    EXPECT_EQ(BundleValue::copyMain(), nullptr);
}
