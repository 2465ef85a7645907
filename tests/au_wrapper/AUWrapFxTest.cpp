/*
 * Checks how VSTPlugIn writes and loads FXP programs and FXB banks against a fixture plug-in. Its
 * programs, values, names and chunk are set through FixtureControl, and its calls are recorded in
 * a journal. Written blocks are checked byte by byte with peek32 and through a Python script that
 * unpacks them. Blocks built by fxp::writeProgram, fxp::writeBank and that script are loaded back.
 * loadFXPOrFXB returns true for a block that fit completely and false for one it applied only
 * partly; each malformed block tried throws and leaves the plug-in untouched. The last test
 * repeats the round trip with the built plug-in bundle when its content is installed.
 */
#include "AUWrapException.h"
#include "Failures.h"
#include "FixtureBundle.h"
#include "FxpCodec.h"
#include "MainPath.h"
#include "PinnedLibraries.h"
#include "VSTPlugIn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <sstream>

using autest::FixtureBundle;
using autest::RecordingHost;

namespace {

uint32_t peek32(const std::vector<uint8_t>& block, std::size_t offset)
{
    // Reads four bytes at offset as a big-endian number: bytes 43 63 6E 4B at offset 0 give
    // 0x43636E4B.
    return uint32_t(block[offset]) << 24 | uint32_t(block[offset + 1]) << 16 | uint32_t(block[offset + 2]) << 8 | block[offset + 3];
}

void poke32(std::vector<uint8_t>& block, std::size_t offset, uint32_t value)
{
    // Writes value big-endian, most significant byte first, over four bytes that must already
    // exist in the block.
    for (int i = 0; i < 4; ++i)
        block[offset + std::size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

void pokeFloat(std::vector<uint8_t>& block, std::size_t offset, float value)
{
    uint32_t bits = 0;
    // memcpy takes the float's bits without numeric conversion, so the bit pattern goes into the
    // block unchanged.
    std::memcpy(&bits, &value, sizeof bits);
    poke32(block, offset, bits);
}

// A fixture plug-in opened through the wrapper's host object.
struct OpenFixture {
    // Control settings go in before VSTPlugIn is built and opened, so open() sees them. The
    // journal is then cleared, so each test sees only its own calls.
    explicit OpenFixture(int32_t programs = 3, int32_t params = 4, bool chunks = false)
    {
        fixture = std::make_unique<FixtureBundle>();
        FixtureControl& c = *fixture->control();
        c.programs = programs;
        c.params = params;
        c.chunks = chunks;
        plugIn = std::make_unique<VSTPlugIn>(host, fixture->bundle(), 44100.0f, 0);
        plugIn->open();
        fixture->journal().clear();
    }
    // The plug-in is released first, while the fixture bundle and host it was built from still
    // exist.
    ~OpenFixture() { plugIn.reset(); }
    FixtureControl& control() { return *fixture->control(); }
    std::vector<std::string>& journal() { return fixture->journal(); }

    RecordingHost host;
    std::unique_ptr<FixtureBundle> fixture;
    std::unique_ptr<VSTPlugIn> plugIn;
};

// A program for the fixture with every value v.
std::vector<uint8_t> programOf(const VSTPlugIn& plugIn, std::size_t count, float v)
{
    // count may differ from the plug-in's parameter count; this is how short and surplus programs
    // are made.
    return fxp::writeProgram(plugIn.pluginInfo(), "Loaded", std::vector<float>(count, v));
}

} // namespace

TEST(AUWrapFx, ProgramAndBankOfValues)
{
    OpenFixture open(1, 77);
    for (int i = 0; i < 77; ++i)
        open.control().values[0][std::size_t(i)] = float(i) / 77.0f;
    open.control().names[0] = "Preset 0";
    const std::vector<uint8_t> program = open.plugIn->createFXP();
    // 364 bytes: a 56-byte head, with the name field starting at offset 28, plus 77 values of 4
    // bytes.
    ASSERT_EQ(program.size(), 364u);
    EXPECT_EQ(peek32(program, 0), 0x43636E4Bu);  // 'CcnK'
    // The byte size at offset 4 counts everything after the first 8 bytes: 364 - 8 = 356.
    EXPECT_EQ(peek32(program, 4), 356u);
    EXPECT_EQ(peek32(program, 8), 0x4678436Bu);  // 'FxCk'
    // Offset 24 holds the parameter count.
    EXPECT_EQ(peek32(program, 24), 77u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&program[28])), "Preset 0");
    const std::vector<uint8_t> bank = open.plugIn->createFXB();
    // A bank is a 156-byte head followed by the one program: 156 + 364 = 520, with 520 - 8 = 512
    // in its size field.
    EXPECT_EQ(bank.size(), 520u);
    EXPECT_EQ(peek32(bank, 4), 512u);
    // The program inside the bank starts at offset 156 and equals the FXP byte for byte.
    EXPECT_TRUE(std::equal(program.begin(), program.end(), bank.begin() + 156));

    // Back in after a change: every value and the name as they were.
    const std::vector<float> saved = open.control().values[0];
    open.control().values[0].assign(77, 0.5f);
    open.control().names[0] = "Changed";
    open.journal().clear();
    EXPECT_TRUE(open.plugIn->loadFXPOrFXB(program.data(), program.size()));
    EXPECT_EQ(open.control().values[0], saved);
    EXPECT_EQ(open.control().names[0], "Preset 0");
    // Loading names the program before setting the values, which are set between beginSetProgram
    // and endSetProgram.
    EXPECT_EQ(open.journal().front(), "setProgramName(Preset 0)");
    EXPECT_EQ(open.journal()[1], "beginSetProgram()");
    EXPECT_EQ(open.journal().back(), "endSetProgram()");
    open.control().values[0].assign(77, 0.5f);
    EXPECT_TRUE(open.plugIn->loadFXPOrFXB(bank.data(), bank.size()));
    EXPECT_EQ(open.control().values[0], saved);
}

TEST(AUWrapFx, BankOfThreeProgramsKeepsTheCurrentProgram)
{
    OpenFixture open(3, 4);
    for (int p = 0; p < 3; ++p)
        open.control().values[std::size_t(p)].assign(4, 0.1f * float(p + 1));
    open.plugIn->setCurrentProgram(1);
    const std::vector<uint8_t> bank = open.plugIn->createFXB();
    // Each program is the 56-byte head plus 4 values × 4 bytes = 72, so 156 + 3 × 72 = 372.
    EXPECT_EQ(bank.size(), 156u + 3 * (56 + 16));
    // Writing a bank leaves the plug-in on the program it was on.
    EXPECT_EQ(open.control().currentProgram, 1);
    const auto saved = open.control().values;
    for (auto& values : open.control().values)
        values.assign(4, 0.0f);
    open.control().currentProgram = 2;
    EXPECT_TRUE(open.plugIn->loadFXPOrFXB(bank.data(), bank.size()));
    EXPECT_EQ(open.control().values, saved);
    // Loading a bank restores every program's values but keeps the current program, here 2.
    EXPECT_EQ(open.control().currentProgram, 2);
    EXPECT_EQ(open.control().names[1], "Program 1");
}

TEST(AUWrapFx, ChunksGoThroughThePlugInsOpaqueData)
{
    OpenFixture open(1, 4, true);
    open.control().chunk = {1, 2, 3, 4, 5};
    const std::vector<uint8_t> program = open.plugIn->createFXP();
    // The program chunk form adds a 4-byte chunk size to the 56-byte head: 60 + 5 bytes of chunk,
    // byte size 65 - 8 = 57.
    ASSERT_EQ(program.size(), 60u + 5);
    EXPECT_EQ(peek32(program, 8), 0x46504368u);  // 'FPCh'
    EXPECT_EQ(peek32(program, 4), 52u + 5);
    const std::vector<uint8_t> bank = open.plugIn->createFXB();
    // The bank chunk form likewise: 156 + 4 + 5 = 165.
    ASSERT_EQ(bank.size(), 160u + 5);
    EXPECT_EQ(peek32(bank, 8), 0x46424368u);  // 'FBCh'

    open.journal().clear();
    EXPECT_TRUE(open.plugIn->loadFXPOrFXB(program.data(), program.size()));
    // A program chunk renames the program, then hands over the 5 bytes with true. A bank chunk
    // passes false and sets no name.
    EXPECT_EQ(open.journal(), (std::vector<std::string>{"setProgramName(Program 0)", "setChunk(5,true)"}));
    EXPECT_EQ(open.control().lastChunk, open.control().chunk);
    open.journal().clear();
    EXPECT_TRUE(open.plugIn->loadFXPOrFXB(bank.data(), bank.size()));
    EXPECT_EQ(open.journal(), (std::vector<std::string>{"setChunk(5,false)"}));
    // When the plug-in's setChunk answers 0, the load reports false.
    open.control().setChunkAnswer = 0;
    EXPECT_FALSE(open.plugIn->loadFXPOrFXB(bank.data(), bank.size()));

    // With an empty chunk neither form can be written, and each throws its own text.
    open.control().chunk.clear();
    try {
        open.plugIn->createFXP();
        ADD_FAILURE() << "no chunk, yet a program";
    } catch (const AUWrapException& failure) {
        EXPECT_STREQ(failure.what(), "VST could not create chunk for FXP");
    }
    try {
        open.plugIn->createFXB();
        ADD_FAILURE() << "no chunk, yet a bank";
    } catch (const AUWrapException& failure) {
        EXPECT_STREQ(failure.what(), "VST could not create chunk for FXB");
    }
}

TEST(AUWrapFx, BlocksThatDoNotFitLoadButAreNotComplete)
{
    OpenFixture open(1, 77);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct FitCase {
        const char* name;
        std::vector<uint8_t> block;
        std::vector<float> values;  // what the plug-in then holds
    };
    // Each load first sets all 77 values to 0.9; these vectors are what the load must leave.
    std::vector<float> sevenSixAndZero(77, 0.5f);
    sevenSixAndZero[76] = 0.0f;
    std::vector<float> clamped(77, 0.5f);
    clamped[3] = 1.0f;
    clamped[4] = 0.0f;
    clamped[5] = 0.0f;
    std::vector<uint8_t> outOfRange = programOf(*open.plugIn, 77, 0.5f);
    // Values 3, 4 and 5 become 1.5, -0.5 and NaN; after loading they read 1, 0 and 0.
    pokeFloat(outOfRange, 56 + 4 * 3, 1.5f);
    pokeFloat(outOfRange, 56 + 4 * 4, -0.5f);
    pokeFloat(outOfRange, 56 + 4 * 5, nan);
    // A bank of three for a plug-in of one program: the first is read.
    const fxp::PluginInfo info = open.plugIn->pluginInfo();
    const std::vector<uint8_t> first = fxp::writeProgram(info, "First", std::vector<float>(77, 0.25f));
    const std::vector<uint8_t> other = fxp::writeProgram(info, "Other", std::vector<float>(77, 0.75f));
    // A bank whose program holds 78 values: the surplus one is skipped.
    const std::vector<uint8_t> surplus = fxp::writeProgram(info, "Surplus", std::vector<float>(78, 0.125f));
    // Each case loads but returns false. With 76 values the 77th becomes 0 rather than staying
    // 0.9, and out-of-range values are clamped. Programs beyond the plug-in's one are skipped, as
    // is a 78th value.
    const FitCase cases[] = {
        {"76 values", programOf(*open.plugIn, 76, 0.5f), sevenSixAndZero},
        {"1.5, -0.5 and NaN", outOfRange, clamped},
        {"bank of 3 programs", fxp::writeBank(info, {first, other, other}), std::vector<float>(77, 0.25f)},
        {"program of 78 values in a bank", fxp::writeBank(info, {surplus}), std::vector<float>(77, 0.125f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open.control().values[0].assign(77, 0.9f);
        EXPECT_FALSE(open.plugIn->loadFXPOrFXB(c.block.data(), c.block.size()));
        EXPECT_EQ(open.control().values[0], c.values);
    }
}

TEST(AUWrapFx, BadBlocksThrowAndChangeNothing)
{
    OpenFixture open(1, 77);
    const fxp::PluginInfo info = open.plugIn->pluginInfo();
    const std::vector<uint8_t> program = programOf(*open.plugIn, 77, 0.5f);
    const std::vector<uint8_t> bank = fxp::writeBank(info, {program});
    // Same sizes as in ProgramAndBankOfValues: 56 + 77 × 4 = 364 and 156 + 364 = 520.
    ASSERT_EQ(program.size(), 364u);
    ASSERT_EQ(bank.size(), 520u);

    using autest::FailureKind;
    constexpr FailureKind EndOfFile = FailureKind::EndOfFile;
    constexpr FailureKind Format = FailureKind::Format;
    struct BadCase {
        std::string name;
        std::vector<uint8_t> block;
        FailureKind kind;
        const char* text;
    };
    const char* const eof = "End of file error";
    const char* const format = "Invalid format of FXP / FXB data";
    std::vector<BadCase> cases;
    // Every cut: too short for the head, or shorter than its byte size says.
    for (const auto* whole : {&program, &bank}) {
        // Every length from 0 up to one short of whole. Below 24 bytes the head cannot be read, an
        // end-of-file error. From 24 on, the head's byte size promises more than is there, a
        // format error; a program cut at 100 thus gives the format error.
        for (std::size_t cut = 0; cut < whole->size(); ++cut) {
            cases.push_back({(whole == &program ? "program cut at " : "bank cut at ") + std::to_string(cut),
                             std::vector<uint8_t>(whole->begin(), whole->begin() + long(cut)), cut < 24 ? EndOfFile : Format,
                             cut < 24 ? eof : format});
        }
    }
    auto changed = [](std::vector<uint8_t> block, std::size_t offset, uint32_t value) {
        poke32(block, offset, value);
        return block;
    };
    cases.push_back({"wrong magic", changed(program, 0, 0x43636E4C), Format, format});
    cases.push_back({"wrong plug-in id", changed(program, 16, 0x31667730), Format, format});
    cases.push_back({"version 3", changed(program, 12, 3), Format, format});
    cases.push_back({"version 2 passes the head, not the record", changed(program, 12, 2), Format, format});
    cases.push_back({"version 2 of a bank's program", changed(bank, 156 + 12, 2), Format, format});
    cases.push_back({"another format", changed(program, 8, 0x41424344), Format, format});
    // 357 is one more than the 356 bytes that follow the size field.
    cases.push_back({"byte size past the block", changed(program, 4, 357), Format, format});
    cases.push_back({"negative byte size", changed(program, 4, 0xFFFFFFFF), Format, format});
    cases.push_back({"negative parameter count", changed(program, 24, 0xFFFFFFFF), Format, format});
    // 78 values would need 4 bytes past the end. That is an end-of-file error, unlike the format
    // errors of the head's own fields.
    cases.push_back({"parameter count past the block", changed(program, 24, 78), EndOfFile, eof});
    cases.push_back({"huge parameter count", changed(program, 24, 0x7FFFFFFF), EndOfFile, eof});
    cases.push_back({"negative program count", changed(bank, 24, 0xFFFFFFFF), Format, format});
    cases.push_back({"bank's program with another magic", changed(bank, 156, 0), Format, format});
    // The chunk forms: data sizes from the block, checked in 64 bits.
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    const std::vector<uint8_t> programChunk = fxp::writeProgramChunk(info, "Chunk", bytes, 5);
    const std::vector<uint8_t> bankChunk = fxp::writeBankChunk(info, bytes, 5);
    // In the chunk forms the chunk size sits at offset 56 of a program and 156 of a bank. A size
    // of 6 asks for one byte more than the 5 present.
    cases.push_back({"program chunk longer than the block", changed(programChunk, 56, 6), EndOfFile, "Unexpected end of file in FXP / FXB data"});
    cases.push_back({"program chunk of 2^31 - 1 bytes", changed(programChunk, 56, 0x7FFFFFFF), EndOfFile, "Unexpected end of file in FXP / FXB data"});
    cases.push_back({"negative program chunk size", changed(programChunk, 56, 0xFFFFFFC4), Format, format});
    cases.push_back({"bank chunk longer than the block", changed(bankChunk, 156, 6), EndOfFile, "Unexpected end of file in FXB data"});
    cases.push_back({"negative bank chunk size", changed(bankChunk, 156, 0x80000000), Format, format});
    {
        std::vector<uint8_t> shortChunk(programChunk.begin(), programChunk.begin() + 58);
        // 58 bytes with a matching byte size of 50 pass the head check, but end two bytes into the
        // 4-byte chunk size at offset 56.
        poke32(shortChunk, 4, 50);
        cases.push_back({"program chunk without its size", shortChunk, EndOfFile, eof});
        std::vector<uint8_t> shortBank(bank.begin(), bank.begin() + 100);
        // 92 = 100 - 8, so the byte size is consistent, but 100 bytes fall short of the 156-byte
        // bank head.
        poke32(shortBank, 4, 92);
        cases.push_back({"bank without its 156 bytes", shortBank, EndOfFile, eof});
    }
    cases.push_back({"20 bytes", std::vector<uint8_t>(program.begin(), program.begin() + 20), EndOfFile, eof});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open.control().values[0].assign(77, 0.9f);
        open.control().names[0] = "Kept";
        open.journal().clear();
        // failureOf runs the load and records the kind and text of what it threw.
        const autest::Failure failure = autest::failureOf([&] { open.plugIn->loadFXPOrFXB(c.block.data(), c.block.size()); });
        EXPECT_EQ(failure.kind, c.kind);
        EXPECT_EQ(failure.text, c.text);
        // No call reached the plug-in, and its values are still 0.9.
        EXPECT_EQ(open.journal(), std::vector<std::string>{});
        EXPECT_EQ(open.control().values[0], std::vector<float>(77, 0.9f));
    }
}

namespace {

std::map<std::string, std::string> unpackWithPython(const std::string& file)
{
    int status = 0;
    // Runs the FXP_STRUCT script's unpack command and turns each output line "key value" into a
    // map entry. Lines without a space are dropped, and a repeated key keeps its last value. A
    // non-zero exit is reported, but the fields read are still returned.
    const std::string output = testfiles::runCommand(std::string(PYTHON3) + " " + FXP_STRUCT + " unpack " + testfiles::shellQuoted(file) + " 2>&1", status);
    EXPECT_EQ(status, 0) << output;
    std::map<std::string, std::string> fields;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const auto space = line.find(' ');
        if (space != std::string::npos)
            fields[line.substr(0, space)] = line.substr(space + 1);
    }
    return fields;
}

std::string valuesText(const std::vector<float>& values)
{
    std::string text;
    char number[32];
    for (float value : values) {
        // %.9g prints nine significant digits, enough to tell any two float values apart, so the
        // text comparison with the script is exact.
        std::snprintf(number, sizeof number, "%.9g", static_cast<double>(value));
        text += (text.empty() ? "" : " ") + std::string(number);
    }
    return text;
}

} // namespace

TEST(AUWrapFx, PythonStructReadsOurBlocksAndWritesOnesWeLoad)
{
    testfiles::TempFolder temp;
    OpenFixture open(1, 77);
    for (int i = 0; i < 77; ++i)
        open.control().values[0][std::size_t(i)] = float(i) / 80.0f;
    open.control().names[0] = "Preset 0";
    testfiles::writeBytes(temp.file("ours.fxp"), open.plugIn->createFXP());
    testfiles::writeBytes(temp.file("ours.fxb"), open.plugIn->createFXB());
    auto program = unpackWithPython(temp.file("ours.fxp"));
    EXPECT_EQ(program["magic"], "CcnK");
    EXPECT_EQ(program["size"], "356");
    EXPECT_EQ(program["format"], "FxCk");
    EXPECT_EQ(program["version"], "1");
    EXPECT_EQ(program["id"], "Fixt");
    EXPECT_EQ(program["fxversion"], "7");
    EXPECT_EQ(program["count"], "77");
    EXPECT_EQ(program["name"], "Preset 0");
    EXPECT_EQ(program["values"], valuesText(open.control().values[0]));
    auto bank = unpackWithPython(temp.file("ours.fxb"));
    EXPECT_EQ(bank["length"], "520");
    EXPECT_EQ(bank["format"], "FxBk");
    EXPECT_EQ(bank["count"], "1");
    EXPECT_EQ(bank["program0.name"], "Preset 0");
    EXPECT_EQ(bank["program0.values"], program["values"]);

    struct PythonCase {
        const char* kind;
        bool chunks;
        bool complete;
        const char* failure;  // text of the exception, or null
    };
    // Blocks the script writes for a plug-in of 6 parameters with id Fixt. The chunk forms load
    // completely, the NaN program loads incompletely, and the half program throws and leaves the
    // values at 0.9.
    const PythonCase cases[] = {
        {"program-chunk", true, true, nullptr},
        {"bank-chunk", true, true, nullptr},
        {"nan-program", false, false, nullptr},
        {"half-program", false, false, "End of file error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        OpenFixture target(1, 6, c.chunks);
        const std::string file = temp.file(std::string(c.kind) + ".fx");
        int status = 0;
        const std::string output = testfiles::runCommand(std::string(PYTHON3) + " " + FXP_STRUCT + " write " + c.kind + " " +
                                                         testfiles::shellQuoted(file) + " Fixt 6 2>&1", status);
        ASSERT_EQ(status, 0) << output;
        const std::vector<uint8_t> block = testfiles::readBytes(file);
        target.control().values[0].assign(6, 0.9f);
        if (c.failure != nullptr) {
            try {
                target.plugIn->loadFXPOrFXB(block.data(), block.size());
                ADD_FAILURE() << "loaded";
            } catch (const AUWrapException& failure) {
                EXPECT_STREQ(failure.what(), c.failure);
            }
            EXPECT_EQ(target.control().values[0], std::vector<float>(6, 0.9f));
            continue;
        }
        EXPECT_EQ(target.plugIn->loadFXPOrFXB(block.data(), block.size()), c.complete);
        if (!c.chunks) {
            // The second value reads 0 and the rest 0.25.
            EXPECT_EQ(target.control().values[0], (std::vector<float>{0.25f, 0.0f, 0.25f, 0.25f, 0.25f, 0.25f}));
            EXPECT_EQ(target.control().names[0], "From Python");
        } else {
            EXPECT_FALSE(target.control().lastChunk.empty());
        }
    }
}

namespace {

// The data folder the built plug-in reads holds content.
bool contentInstalled()
{
    const std::string folder = getMainPath();
    // Content counts as installed only when both files exist.
    return std::filesystem::exists(folder + "/data/SetupData.xml") && std::filesystem::exists(folder + "/data/100.mid");
}

} // namespace

TEST(AUWrapFx, TheBuiltPlugInsProgramAndBank)
{
    // Skipped without content, except under CI, where it fails.
    if (!contentInstalled()) {
        if (std::getenv("CI") != nullptr)
            FAIL() << "no content in the data folder " << getMainPath();
        GTEST_SKIP() << "no content in the data folder " << getMainPath() << ": run scripts/setup to install it";
    }
    testfiles::TempFolder temp;
    RecordingHost host;
    platform::cf::Ref<platform::cf::Url> url(platform::cf::Url::createWithPath(RDX_VST_BUNDLE, true));
    platform::cf::Ref<platform::cf::BundleValue> bundle(platform::cf::BundleValue::create(url.get()));
    ASSERT_TRUE(bundle);
    {
        VSTPlugIn plugIn(host, bundle.get(), 44100.0f, 512);
        plugIn.open();
        // The built plug-in reports 77 parameters and takes MIDI.
        ASSERT_EQ(plugIn.getParameterCount(), 77);
        EXPECT_TRUE(plugIn.wantsMidi());
        plugIn.setParameter(5, 0.25f);
        const std::vector<uint8_t> program = plugIn.createFXP();
        ASSERT_EQ(program.size(), 364u);
        EXPECT_EQ(peek32(program, 4), 356u);
        const std::vector<uint8_t> bank = plugIn.createFXB();
        EXPECT_EQ(bank.size(), 520u);
        testfiles::writeBytes(temp.file("real.fxp"), program);
        auto fields = unpackWithPython(temp.file("real.fxp"));
        EXPECT_EQ(fields["id"], "1fw0");
        EXPECT_EQ(fields["count"], "77");
        EXPECT_EQ(fields["name"], "Preset 0");
        std::vector<float> reported;
        for (int i = 0; i < 77; ++i)
            reported.push_back(plugIn.getParameter(i));
        // The values the script reads must match what getParameter reports for each of the 77
        // parameters.
        EXPECT_EQ(fields["values"], valuesText(reported));

        plugIn.setParameter(5, 0.75f);
        // After the change to 0.75, loading the program brings parameter 5 back to its reported
        // value.
        EXPECT_TRUE(plugIn.loadFXPOrFXB(program.data(), program.size()));
        EXPECT_EQ(plugIn.getParameter(5), reported[5]);
        EXPECT_TRUE(plugIn.loadFXPOrFXB(bank.data(), bank.size()));
    }
    // The executable is unloaded only after plugIn's scope has closed and the plug-in is gone.
    bundle->unloadExecutable();
}
