// The test bundle through the test host, as Pro Tools loads it.

#include "ProToolsFake.h"
#include "RtasHost.h"
#include "SFicPlugInChunk.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

// Runs a shell command through popen and returns everything it printed on standard output. The
// unique_ptr's deleter is pclose, so the pipe is closed on every return path. If popen fails, the
// result is an empty string, the same as for a command that printed nothing.
std::string run(const std::string& command)
{
    std::string output;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return output;
    // Reads in 4096-byte pieces until fread returns 0, at end of output or on a read error. Each
    // piece appends exactly n bytes, so output that contains zero bytes is kept whole.
    std::array<char, 4096> buffer;
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe.get()))
        output.append(buffer.data(), n);
    return output;
}

// Collects the names of the dynamic symbols a shared object defines by reading nm's output three
// words at a time: address, kind, name. Reading stops at the first line that does not yield all
// three words. Duplicate names collapse in the set, and if nm cannot run the set is empty.
std::set<std::string> definedExports(const std::string& file)
{
    // The path is wrapped in single quotes so that a path with spaces reaches nm as one argument.
    std::istringstream lines(run("nm -D --defined-only '" + file + "'"));
    std::set<std::string> names;
    std::string address, kind, name;
    while (lines >> address >> kind >> name)
        names.insert(name);
    return names;
}

// Comes from the RDX_ARCH macro and picks the per-architecture folder inside each bundle. For
// example, with an arch of x86_64 the binary sits under Contents/x86_64-linux.
const std::string arch = RDX_ARCH;

// Takes one instance through the bundle's entry points in the order the host needs. It creates the
// plug-in, hands over the callback, gets an index with selector 19, reads names, and deletes the
// index with selector 20. After close, it checks that the fake's counters balance.
TEST(RtasEntryBundle, OpensAProcessAndCloses)
{
    // Zeroes the fake's counters first, so the totals checked after close count only this test.
    ProToolsFakeReset();
    rdx::rtashost::Host host;
    host.open(rdx::rtashost::probeBundlePath());
    // ASSERT rather than EXPECT here: every routine call below needs a created plug-in and a
    // callback already given.
    ASSERT_EQ(host.newPlugIn(), 0);
    ASSERT_EQ(host.giveCallback(), 0);
    int32_t index = 0;
    const uint32_t probeType = 0x50726231;  // 'Prb1'
    // Selector 19 writes the new index through its out-parameter. The first index in this fresh
    // plug-in is 1, and that index is what the later calls address.
    EXPECT_EQ(host.call<rtas::Routine19>(19, probeType, &index), 0);
    EXPECT_EQ(index, 1);
    char name[32] = {};
    // The buffer is 32 bytes, one more than the limit of 31 passed in, and zero-filled so that
    // std::string stops at the end of the name.
    EXPECT_EQ(host.call<rtas::Routine5>(5, 0x3F3F3F3Fu, 31, name), 0);
    EXPECT_EQ(std::string(name), "\x09RtasProbe");   // the effect group's length-prefixed name
    uint8_t text[32] = {};
    // Selector 108 writes a length-prefixed text for item 2 of this index. The 12 compared bytes
    // are the length byte 0x0B followed by its eleven characters.
    EXPECT_EQ(host.call<rtas::Routine108>(108, probeType, index, 2, text), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text), 12), "\x0Bstereo mode");
    // Deleting the same index twice tells the two failures apart. The first delete answers 0, the
    // repeat answers -7126, and an unknown type answers -7125.
    EXPECT_EQ(host.call<rtas::Routine20>(20, probeType, index), 0);
    EXPECT_EQ(host.call<rtas::Routine20>(20, probeType, index), -7126);
    EXPECT_EQ(host.call<rtas::Routine20>(20, 0x4E6F6E65u, 1), -7125);  // 'None'
    host.close();
    // After close, the one section created must have been deleted, every enter matched by a leave,
    // and every object created deleted.
    ProToolsFakeCounts counts;
    ProToolsFakeGetCounts(&counts);
    EXPECT_EQ(counts.sectionsCreated, 1);
    EXPECT_EQ(counts.sectionsDeleted, 1);
    EXPECT_EQ(counts.sectionEnters, counts.sectionLeaves);
    EXPECT_EQ(counts.objectsCreated, counts.objectsDeleted);
}

// The bundle binary must export exactly these ten defined names, no more and no fewer. The DAE
// framework binary must export 37.
TEST(RtasEntryBundle, ExportsOnlyTheEntryPoints)
{
    const std::string bundle = rdx::rtashost::probeBundlePath() + "/Contents/" + arch + "-linux/RtasProbe";
    EXPECT_EQ(definedExports(bundle),
              (std::set<std::string>{"NewMachOPlugIn", "CloseMachOPlugIn", "_PI_GetRoutineDescriptor",
                                     "CProcessGroupUseResourceFile", "CProcessGroupRestoreResourceFile",
                                     "CProcessGroupGetBundleRef", "CDSPDoHostCommand", "CDSPGetLoLong",
                                     "CDSPSendLoLong", "Dispatcher"}));
    // Same layout as the bundle: <frameworks>/DAE.framework/Contents/<arch>-linux/DAE.
    const std::string dae = rdx::rtashost::frameworksFolder() + "/DAE.framework/Contents/" + arch + "-linux/DAE";
    EXPECT_EQ(definedExports(dae).size(), 37u);
}

// Each framework's Info.plist must be readable by Python's plistlib and carry the expected
// CFBundleIdentifier. The trailing newline in the expected text comes from print.
TEST(RtasEntryBundle, FrameworkIdentifiersReadByPlistlib)
{
    for (const char* name : {"DAE", "DSI", "DSPManager"}) {
        const std::string plist = rdx::rtashost::frameworksFolder() + "/" + name + ".framework/Contents/Info.plist";
        // sys.argv[1] receives the quoted plist path, so the Python source needs no path inside
        // it.
        std::string identifier = run("python3 -c \"import plistlib,sys; print(plistlib.load(open(sys.argv[1],'rb'))"
                                     "['CFBundleIdentifier'])\" '" + plist + "'");
        EXPECT_EQ(identifier, std::string("com.digidesign.framework.") + name + "\n");
    }
}

// Checks the tool's whole probe output. The first line reports NewMachOPlugIn, then comes one line
// per selector from 0 to 176 in order, and nothing follows.
TEST(RtasEntryBundle, ProbePrintsEverySelector)
{
    std::string output = run(std::string("'") + RDX_RTAS_HOST_PATH + "' --bundle '" +
                             rdx::rtashost::probeBundlePath() + "' probe");
    std::istringstream lines(output);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "NewMachOPlugIn: 0");
    // These answer -9007, and every other selector from 0 to 176 answers 0. This agrees with the
    // lookup test, where everything above 175, 176 included, is refused.
    const std::set<int> refused = {11, 13, 21, 26, 34, 60, 61, 106, 107, 174, 176};
    for (int selector = 0; selector <= 176; ++selector) {
        // ASSERT, so that short output stops at the first missing selector instead of failing once
        // for each later one.
        ASSERT_TRUE(std::getline(lines, line)) << selector;
        int expected = refused.count(selector) ? -9007 : 0;
        EXPECT_EQ(line, "selector " + std::to_string(selector) + ": " + std::to_string(expected));
    }
    // Nothing may follow the line for selector 176.
    EXPECT_FALSE(std::getline(lines, line));
}

// Wherever --help appears, alone or after any command, the tool must exit 0 and print the full
// usage: every command line plus the --force note.
TEST(RtasHostTool, HelpGivesTheWholeUsageWhereverItIsAsked)
{
    const std::string host = testfiles::shellQuoted(RDX_RTAS_HOST_PATH);
    const std::string bundle = " --bundle " + testfiles::shellQuoted(rdx::rtashost::probeBundlePath());
    for (const std::string& arguments : {std::string(" --help"), bundle + " --help", bundle + " probe --help",
                                         bundle + " chunk --help", bundle + " editor --help"}) {
        // Labels any failure inside this iteration with the argument string that produced it.
        SCOPED_TRACE(arguments);
        const testfiles::Outcome help = testfiles::runProgram(host + arguments);
        EXPECT_EQ(help.status, 0) << help.output;
        // Each line only has to appear somewhere in the output. The last entry pins the exact
        // wrapping of the --force note, including the eleven spaces of indent.
        for (const char* line : {"usage: rtas_host --bundle PATH [--frameworks FOLDER] probe\n",
                                 "rtas_host --bundle PATH [--frameworks FOLDER] chunk [--force] FILE\n",
                                 "rtas_host --bundle PATH [--frameworks FOLDER] render [rdx-render's options] --out FILE.wav\n",
                                 "rtas_host --bundle PATH [--frameworks FOLDER] editor [--snapshot FILE.png] [--show SECONDS] "
                                 "[--print-control 1..78]\n",
                                 "an existing FILE is refused unless\n           --force replaces it"})
            EXPECT_NE(help.output.find(line), std::string::npos) << line << "\n" << help.output;
    }
    // The render's own options, under rtas_host's name.
    const testfiles::Outcome render = testfiles::runProgram(host + bundle + " render --help");
    // render --help prints the render's own options under the host's name. The output must begin
    // with the rtas_host render usage, never show an rdx-render invocation, and still list
    // --fill-at.
    EXPECT_EQ(render.status, 0) << render.output;
    // rfind starting from position 0 can only match at 0, so this is a prefix test.
    EXPECT_EQ(render.output.rfind("usage: rtas_host --bundle PATH [--frameworks FOLDER] render --rhythm NAME [options] "
                                  "--out FILE.wav\n", 0), 0u) << render.output;
    EXPECT_EQ(render.output.find("rdx-render --"), std::string::npos) << render.output;
    EXPECT_NE(render.output.find("--fill-at"), std::string::npos) << render.output;
}

// A new FILE is written. An existing FILE is refused with status 1 and left byte for byte unless
// --force is given. Usage mistakes exit with status 2.
TEST(RtasHostTool, ChunkWritesANewFileAndReplacesOneOnlyWithForce)
{
    testfiles::TempFolder folder;
    // A path inside the test's temporary folder, which does not exist yet on the first run.
    const std::string chunk = folder.file("chunk.bin");
    const std::string command = testfiles::shellQuoted(RDX_RTAS_HOST_PATH) + " --bundle " +
                                testfiles::shellQuoted(rdx::rtashost::probeBundlePath()) + " chunk ";
    const testfiles::Outcome fresh = testfiles::runProgram(command + chunk);
    ASSERT_EQ(fresh.status, 0) << fresh.output;
    EXPECT_NE(fresh.output.find("rtas_host: wrote " + chunk), std::string::npos) << fresh.output;
    const std::vector<unsigned char> written = testfiles::readBytes(chunk);
    // Keeps the first chunk's bytes so that the forced rewrite can be compared with them.
    ASSERT_GT(written.size(), 60u);

    // Overwrites the chunk with user text, which must survive the run without --force.
    const std::string text = "a file of the user's";
    testfiles::writeText(chunk, text);
    const testfiles::Outcome refused = testfiles::runProgram(command + chunk);
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_NE(refused.output.find("rtas_host: \"" + chunk + "\" exists: give --force to replace it"), std::string::npos)
        << refused.output;
    EXPECT_EQ(testfiles::readBytes(chunk), std::vector<unsigned char>(text.begin(), text.end()));

    // --force must write the same bytes as the first run, so the chunk does not change from run to
    // run.
    const testfiles::Outcome forced = testfiles::runProgram(command + "--force " + chunk);
    EXPECT_EQ(forced.status, 0) << forced.output;
    EXPECT_EQ(testfiles::readBytes(chunk), written);

    // Usage errors: status 2 and the reason.
    EXPECT_EQ(testfiles::runProgram(command + chunk + " " + chunk).status, 2);
    // A missing FILE is a usage error too, like the two FILE arguments above.
    EXPECT_EQ(testfiles::runProgram(command).status, 2);
}

} // namespace

// Runs the probe as an 18-in, 18-out effect. It checks the port registrations and one rendered
// block, then copies a chunk from one index to a second and checks that the value set at item 2
// travels with it.
TEST(RtasEffectBundle, ProcessesRenderAndTradeControlsThroughTheEntry)
{
    ProToolsFakeReset();
    ProToolsFakeSetGestalt(0x73647368u, 0, -5551);   // 'sdsh': no message service, values apply
    rdx::rtashost::Host host;
    host.open(rdx::rtashost::probeBundlePath());
    ASSERT_EQ(host.newPlugIn(), 0);
    ASSERT_EQ(host.giveCallback(), 0);
    const uint32_t probeType = 0x50726231;  // 'Prb1'
    int32_t first = 0, second = 0;
    ASSERT_EQ(host.call<rtas::Routine19>(19, probeType, &first), 0);
    // Counts register records whose value is 4 or 5. value - 4 maps them to slots 0 and 1, and
    // each must be registered 18 times, matching the published counts.
    int ports[2] = {0, 0};
    for (const rdx::rtashost::RegistryRecord& record : host.registryCalls())
        if (record.kind == rdx::rtashost::RegistryRecord::Register && (record.value == 4 || record.value == 5))
            ++ports[record.value - 4];
    EXPECT_EQ(ports[0], 18);
    EXPECT_EQ(ports[1], 18);
    rdx::rtashost::PublishedPlugIn plugIn;
    ASSERT_TRUE(host.lastPublished(&plugIn));
    EXPECT_EQ(plugIn.inputs, 18);
    EXPECT_EQ(plugIn.outputs, 18);

    // 18 inputs, 18 outputs and 32 frames. Frame k on every input channel is 0.25*k, so frame 31
    // holds 7.75.
    rdx::rtashost::RenderBlock block(18, 18, 32);
    for (int32_t channel = 0; channel < 18; ++channel)
        for (int32_t k = 0; k < 32; ++k)
            block.input(channel)[k] = 0.25f * float(k);
    block.run(plugIn);
    for (int32_t channel = 0; channel < 18; ++channel) {
        // Each output channel adds channel+1 to its input. For example, channel 0 at frame 0 gives
        // 0+1 = 1, and channel 17 at frame 31 gives 7.75+18 = 25.75. Both values are exact in
        // float, so EXPECT_EQ is safe to use.
        EXPECT_EQ(block.output(channel)[0], float(channel + 1)) << channel;
        EXPECT_EQ(block.output(channel)[31], 0.25f * 31 + float(channel + 1)) << channel;
    }

    ASSERT_EQ(host.call<rtas::Routine19>(19, probeType, &second), 0);
    // Sets item 2 of the first index to 1234567890, so that the first index's chunk differs from
    // the fresh second index.
    ASSERT_EQ(host.call<rtas::Routine46>(46, probeType, first, 2, 1234567890), 0);
    int32_t count = 0;
    // Chunk positions count from 1: with a count of 1, position 1 is the only chunk.
    ASSERT_EQ(host.call<rtas::Routine62>(62, probeType, first, &count), 0);
    EXPECT_EQ(count, 1);
    uint32_t id = 0;
    ASSERT_EQ(host.call<rtas::Routine63>(63, probeType, first, 1, &id), 0);
    EXPECT_EQ(id, 0x656C636Bu);   // 'elck'
    // Asks for the size first, then gives selector 66 a zeroed buffer of exactly that size. The
    // buffer is cast to SFicPlugInChunk and must stay alive through the compares and the set
    // below.
    int32_t size = 0;
    ASSERT_EQ(host.call<rtas::Routine65>(65, probeType, first, id, &size), 0);
    std::vector<uint8_t> chunk(size_t(size), 0);
    auto* record = reinterpret_cast<SFicPlugInChunk*>(chunk.data());
    ASSERT_EQ(host.call<rtas::Routine66>(66, probeType, first, id, record), 0);
    // Starts at 9 so that the test sees selector 128 actually wrote 0 or 1.
    uint8_t equal = 9;
    // Comparing with the second index gives 0 before selector 67 loads the chunk into it and 1
    // after.
    ASSERT_EQ(host.call<rtas::Routine128>(128, probeType, second, record, &equal), 0);
    EXPECT_EQ(equal, 0);
    ASSERT_EQ(host.call<rtas::Routine67>(67, probeType, second, id, record), 0);
    ASSERT_EQ(host.call<rtas::Routine128>(128, probeType, second, record, &equal), 0);
    EXPECT_EQ(equal, 1);
    int32_t value = 0;
    ASSERT_EQ(host.call<rtas::Routine45>(45, probeType, second, 2, &value), 0);
    // A tolerance of 2 lets the value round slightly on its way through the chunk.
    EXPECT_NEAR(value, 1234567890, 2);

    // Both indexes must be deleted before liveStructures reaches 0, and that check comes before
    // close.
    EXPECT_EQ(host.call<rtas::Routine20>(20, probeType, first), 0);
    EXPECT_EQ(host.call<rtas::Routine20>(20, probeType, second), 0);
    EXPECT_EQ(host.liveStructures(), 0);
    host.close();
}
