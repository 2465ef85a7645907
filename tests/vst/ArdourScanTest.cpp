// Ardour's VST scanner on the built shared object, as a Linux desktop host scans it: run with no
// display, it finds the unique id, 16 outputs, the instrument flag and the editor. The scanner
// comes from Debian's ardour package (found through dpkg -L).
#include "VstHost.h"

#include "MainPath.h"
#include "TestFiles.h"
#include "VstOpcodes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

std::string output(const std::string& command)
{
    std::string text;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return text;
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), int(buffer.size()), pipe))
        text += buffer.data();
    ::pclose(pipe);
    return text;
}

// The scanner's path from the package's file list; empty when the package is not installed.
std::string scannerPath()
{
    std::istringstream files(output("dpkg -L ardour"));
    for (std::string line; std::getline(files, line);)
        if (line.size() >= 19 && line.compare(line.size() - 19, 19, "/ardour-vst-scanner") == 0)
            return line;
    return {};
}

TEST(ArdourScan, FindsTheInstrumentWithoutADisplay)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The instrumented shared object needs the sanitizer's run-time library loaded first, which the
    // scanner, built without it, does not do; preloaded, the scanner's own libraries deadlock at
    // its exit. The plain build runs this test.
    GTEST_SKIP() << "Ardour's scanner cannot load the plug-in of a sanitizer build";
#endif
    const std::string scanner = scannerPath();
    if (scanner.empty()) {
        if (std::getenv("CI"))
            FAIL() << "the ardour package is not installed (scripts/packages.txt has it)";
        GTEST_SKIP() << "the ardour package is not installed";
    }
    // The shared object starts only with content in the data folder it reads.
    const std::string data = getMainPath() + "/data/SetupData.xml";
    if (FILE* probe = std::fopen(data.c_str(), "rb"))
        std::fclose(probe);
    else if (std::getenv("CI"))
        FAIL() << "no content in the data folder " << getMainPath();
    else
        GTEST_SKIP() << "no content in the data folder " << getMainPath() << ": run scripts/setup to install it";
    const std::string plugin = rdx::vsthost::builtPluginPath();
    // What the shared object announces, read by our own host library.
    int32_t flags = 0;
    {
        rdx::vsthost::PluginLibrary library(plugin);
        rdx::vsthost::HostedPlugin hosted(library.entry());
        flags = hosted.effect().flags;
    }

    testfiles::TempFolder cache;
    const std::string folder = scanner.substr(0, scanner.rfind('/'));
    const std::string text = output("env -u DISPLAY XDG_CACHE_HOME=" + cache.path() + " HOME=" + cache.path() +
                                    " LD_LIBRARY_PATH=" + folder + " " + scanner + " -f -v " + plugin);
    const std::size_t info = text.find("<VST2Info ");
    ASSERT_NE(info, std::string::npos) << text;
    const std::string record = text.substr(info, text.find('>', info) - info);
    // '1fw0' read as a big-endian number.
    EXPECT_NE(record.find("id=\"828798768\""), std::string::npos) << record;
    EXPECT_NE(record.find("n_outputs=\"16\""), std::string::npos) << record;
    EXPECT_NE(record.find("is_instrument=\"1\""), std::string::npos) << record;
    EXPECT_NE(flags & effFlagsHasEditor, 0);
    EXPECT_NE(record.find("has_editor=\"1\""), std::string::npos) << record;
}

} // namespace
