// The quiet set-up that CI runs shows how far its build has come, and RDX_JOBS, the number of
// jobs a set-up may run at once, is checked before anything starts; scripts/fuzz checks its job
// counts as the set-up does and builds its tree with RDX_JOBS jobs. Every script answers --help
// and refuses an argument it does not know before it runs anything. Each script runs with an
// environment of the test's own: nothing of the caller's (RDX_JOBS, CI, DISPLAY, ...) reaches it.
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testfiles::shellQuoted;

const std::string scripts = RDX_SCRIPTS;

// Runs `command` with no environment but `environment` ("NAME=value ..."), standard input empty;
// its output and error together, or with `outputOnly` its output alone.
testfiles::Outcome runClean(const std::string& environment, const std::string& command, bool outputOnly = false)
{
    testfiles::Outcome outcome;
    int status = -1;
    outcome.output = testfiles::runCommand("/usr/bin/env -i " + environment + " " + command + " < /dev/null" +
                                               (outputOnly ? " 2>/dev/null" : " 2>&1"),
                                           status);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

std::string readText(const std::string& path)
{
    const auto bytes = testfiles::readBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Every file and folder below `root`, sorted.
std::vector<std::string> treeOf(const std::string& root)
{
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

// A copy of the scripts and of CI's entry in a tree of their own (the tree they work on is the
// folder above theirs), with the content generator build/bin/make-content, and a folder for
// PATH: bash and the text tools beside stand-ins for every program that installs, builds or
// runs something (apt-get, sudo, dpkg-query, cmake, ninja, ctest, xvfb-run, ...). A stand-in,
// and the generator, notes its name and arguments as a line of "calls" and exits 0, or 1 for
// the programs `failing` names.
struct ScriptTree {
    explicit ScriptTree(const std::vector<std::string>& failing = {})
    {
        std::filesystem::create_directories(top.file("scripts"));
        for (const auto& entry : std::filesystem::directory_iterator(scripts))
            std::filesystem::copy_file(entry.path(), top.file("scripts/" + entry.path().filename().string()));
        std::filesystem::create_directories(top.file(".ci"));
        std::filesystem::copy_file(RDX_CI_RUN, top.file(".ci/run"));
        for (const char* tool : {"bash", "dirname", "cat", "grep", "sed", "sort", "tail"})
            std::filesystem::create_symlink(std::string("/usr/bin/") + tool, tools.file(tool));
        for (const char* program : {"apt-get", "apt", "sudo", "dpkg-query", "id", "cmake", "ninja", "ctest", "xvfb-run", "env",
                                    "nproc", "clang", "clang++", "ccache", "python3", "mkdir", "cp", "mv", "rm", "tar"})
            standIn(tools.file(program), std::find(failing.begin(), failing.end(), program) != failing.end() ? 1 : 0);
        std::filesystem::create_directories(top.file("build/bin"));
        standIn(top.file("build/bin/make-content"), 0);
    }
    // Writes an executable that notes its name and arguments in "calls" and exits with `status`.
    void standIn(const std::string& path, int status) const
    {
        testfiles::writeText(path, "#!/usr/bin/bash\necho \"${0##*/} $*\" >> " + shellQuoted(calls()) + "\nexit " +
                                       std::to_string(status) + "\n");
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    std::string calls() const { return tools.file("calls"); }
    std::string callsMade() const { return std::filesystem::exists(calls()) ? readText(calls()) : ""; }
    // `script` (a path below the tree) with `arguments`, run in the tree's folder with PATH and
    // `environment` alone.
    testfiles::Outcome run(const std::string& environment, const std::string& script, const std::string& arguments,
                           bool outputOnly = false) const
    {
        return runClean("PATH=" + shellQuoted(tools.path()) + " " + environment,
                        "/bin/sh -c " + shellQuoted("cd " + shellQuoted(top.path()) + " && exec " + shellQuoted(top.file(script)) + " " + arguments),
                        outputOnly);
    }
    testfiles::TempFolder top;
    testfiles::TempFolder tools;
};

// A build's output as ninja writes it into a pipe: `steps` lines "[n/steps] ...", with a
// compiler's warning after the first.
std::string ninjaOutput(int steps)
{
    std::string output;
    for (int step = 1; step <= steps; ++step) {
        output += "[" + std::to_string(step) + "/" + std::to_string(steps) + "] Building CXX object s" +
                  std::to_string(step) + ".o\n";
        if (step == 1)
            output += "s1.cpp:3:5: warning: unused variable 'x'\n";
    }
    return output;
}

TEST(BuildProgress, ALineForEveryTenthOfTheStepsAndTheWholeOutputInTheLog)
{
    struct Case {
        std::string input;
        std::string shown;
    };
    const Case cases[] = {
        {ninjaOutput(200),
         "setup: building build/: 1 of 200 steps, 0 %\n"
         "setup: building build/: 20 of 200 steps, 10 %\n"
         "setup: building build/: 40 of 200 steps, 20 %\n"
         "setup: building build/: 60 of 200 steps, 30 %\n"
         "setup: building build/: 80 of 200 steps, 40 %\n"
         "setup: building build/: 100 of 200 steps, 50 %\n"
         "setup: building build/: 120 of 200 steps, 60 %\n"
         "setup: building build/: 140 of 200 steps, 70 %\n"
         "setup: building build/: 160 of 200 steps, 80 %\n"
         "setup: building build/: 180 of 200 steps, 90 %\n"
         "setup: building build/: 200 of 200 steps, 100 %\n"},
        {ninjaOutput(3),
         "setup: building build/: 1 of 3 steps, 33 %\n"
         "setup: building build/: 2 of 3 steps, 66 %\n"
         "setup: building build/: 3 of 3 steps, 100 %\n"},
        {"ninja: no work to do.\n", ""},
        {"[0/2] Re-checking globbed directories...\nninja: no work to do.\n", ""},
        {"[1/2] Building CXX object a.o\nFAILED: a.o\nninja: build stopped: subcommand failed.",
         "setup: building build/: 1 of 2 steps, 50 %\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.substr(0, 40));
        testfiles::TempFolder folder;
        const std::string input = folder.file("ninja.txt");
        const std::string log = folder.file("build.log");
        testfiles::writeText(input, c.input);
        testfiles::writeText(log, "an earlier build's log\n");
        const auto outcome = testfiles::runProgram("/usr/bin/env -i PATH=/usr/bin:/bin " + shellQuoted(scripts + "/build-progress") + " " +
                                                   shellQuoted(log) + " build/ < " + shellQuoted(input));
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.output, c.shown);
        const auto logged = testfiles::readBytes(log);
        std::string expectedLog = c.input;
        if (!expectedLog.empty() && expectedLog.back() != '\n')
            expectedLog += '\n';
        EXPECT_EQ(std::string(logged.begin(), logged.end()), expectedLog) << "the log holds this build's output only";
    }
}

// A job count that is not a number above 0 stops the set-up before it installs or builds
// anything, and the content generator refuses it too.
TEST(SetupJobs, AJobCountThatIsNoNumberAboveZeroIsRefusedBeforeAnythingRuns)
{
    for (const char* jobs : {"0", "-2", "four", "2x", " "}) {
        SCOPED_TRACE(jobs);
        ScriptTree tree;
        const auto setup = tree.run("RDX_JOBS=" + shellQuoted(jobs), "scripts/setup", "--quiet");
        EXPECT_EQ(setup.status, 2);
        EXPECT_EQ(setup.output, "setup: RDX_JOBS must be a number of jobs above 0, not \"" + std::string(jobs) + "\"\n");
        EXPECT_EQ(tree.callsMade(), "");
        testfiles::TempFolder folder;
        const auto generator = testfiles::runProgram(shellQuoted(RDX_MAKE_CONTENT) + " --jobs " + shellQuoted(jobs) + " " +
                                                     shellQuoted(folder.file("content")));
        EXPECT_EQ(generator.status, 2);
        EXPECT_EQ(generator.output,
                  "make-content: --jobs takes a number of threads from 1 to 9999, not \"" + std::string(jobs) + "\"\n");
    }
}

TEST(FuzzJobs, AJobCountThatIsNoNumberAboveZeroIsRefusedBeforeTheBuild)
{
    struct Case {
        std::string environment;
        std::string arguments;
        std::string message;
    };
    const Case cases[] = {
        {"", "-j x 60", "fuzz: -j takes a number of fuzzers above 0, not \"x\"\n"},
        {"", "-j 0 60", "fuzz: -j takes a number of fuzzers above 0, not \"0\"\n"},
        {"", "-j", "fuzz: -j takes a number of fuzzers above 0, not \"\"\n"},
        {"RDX_JOBS=four", "60", "fuzz: RDX_JOBS must be a number of jobs above 0, not \"four\"\n"},
        {"RDX_JOBS=-2", "-j 2 60", "fuzz: RDX_JOBS must be a number of jobs above 0, not \"-2\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment + " " + c.arguments);
        ScriptTree fuzz;
        const auto outcome = fuzz.run(c.environment, "scripts/fuzz", c.arguments);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.output, c.message);
        EXPECT_EQ(fuzz.callsMade(), "") << "nothing was configured or built";
        EXPECT_FALSE(std::filesystem::exists(fuzz.top.file("build-fuzz")));
    }
}

// The build stops at once (cmake fails), so that only its command is seen. RDX_JOBS limits it;
// without RDX_JOBS the build takes its own count, and CMake's CMAKE_BUILD_PARALLEL_LEVEL reaches
// it as it is. A fuzzer's name is checked against those the tree declares before the build.
TEST(FuzzJobs, TheFuzzTreeBuildsWithRdxJobsJobs)
{
    struct Case {
        std::string environment;
        std::string arguments;
        std::string calls;
    };
    const Case cases[] = {
        {"RDX_JOBS=3", "-j 2 60", "cmake --build build-fuzz --parallel 3 -- -k 0\n"},
        {"", "-j 2 60", "cmake --build build-fuzz -- -k 0\n"},
        {"CMAKE_BUILD_PARALLEL_LEVEL=3", "60 SetupDataFuzz", "cmake --build build-fuzz -- -k 0\n"},
        {"RDX_JOBS=1", "60 SetupDataFuzz WavReadFuzz", "cmake --build build-fuzz --parallel 1 -- -k 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment + " " + c.arguments);
        ScriptTree fuzz({"cmake"});
        std::filesystem::create_directories(fuzz.top.file("tools/fuzz"));
        testfiles::writeText(fuzz.top.file("tools/fuzz/CMakeLists.txt"), "rdx_add_fuzzer(SetupDataFuzz\n  SOURCES a.cpp)\n");
        testfiles::writeText(fuzz.top.file("tools/fuzz/FileFormats.cmake"), "rdx_add_fuzzer(WavReadFuzz SOURCES b.cpp)\n");
        // A tree configured already: the script goes straight to its build.
        std::filesystem::create_directories(fuzz.top.file("build-fuzz"));
        testfiles::writeText(fuzz.top.file("build-fuzz/build.ninja"), "");
        const auto outcome = fuzz.run(c.environment, "scripts/fuzz", c.arguments);
        EXPECT_EQ(outcome.status, 1) << outcome.output;
        EXPECT_EQ(fuzz.callsMade(), c.calls);
    }
}

// Each script, and CI's entry, answers --help with its usage on standard output and exits 0,
// and refuses an argument it does not know with a message and exit 2, before it runs anything:
// no stand-in is called and the tree stays as it was. A job count in the caller's way (RDX_JOBS
// of 0) changes none of it.
TEST(ScriptArguments, HelpAndUnknownArgumentsAreAnsweredBeforeAnythingRuns)
{
    struct Case {
        std::string script;
        std::string arguments;
        int status;
        std::string shown;   // the start of standard output (exit 0), or of the whole output
    };
    const Case cases[] = {
        {"scripts/setup", "--help", 0, "usage: scripts/setup [--quiet]\n"},
        {"scripts/setup", "--quiet --help", 0, "usage: scripts/setup [--quiet]\n"},
        {"scripts/setup", "--quite", 2, "setup: unknown argument \"--quite\"\nusage: scripts/setup [--quiet]\n"},
        {"scripts/setup", "--quiet extra", 2, "setup: unknown argument \"extra\"\n"},
        {"scripts/install-content", "--help", 0, "usage: scripts/install-content [--quiet]\n"},
        {"scripts/install-content", "-q", 2, "install-content: unknown argument \"-q\"\nusage: scripts/install-content [--quiet]\n"},
        {"scripts/test", "--help", 0, "usage: scripts/test [CTEST-OPTION...]\n"},
        {"scripts/test", "-R Setup --help", 0, "usage: scripts/test [CTEST-OPTION...]\n"},
        {"scripts/test", "--quite", 2, "test: unknown argument \"--quite\"\n"},
        {"scripts/test", "-R Setup --output-on-failur", 2, "test: unknown argument \"--output-on-failur\"\n"},
        {"scripts/test", "-R", 2, "test: -R takes a regular expression\n"},
        {"scripts/test", "-j 0", 2, "test: -j takes a number of tests above 0, not \"0\"\n"},
        {"scripts/test", "-jx", 2, "test: -j takes a number of tests above 0, not \"x\"\n"},
        {"scripts/test", "--repeat 3", 2, "test: --repeat takes until-fail:N, until-pass:N or after-timeout:N, not \"3\"\n"},
        {"scripts/fuzz", "--help", 0, "usage: scripts/fuzz [-j N] SECONDS [FUZZER...]\n"},
        {"scripts/fuzz", "-j 2 60 --help", 0, "usage: scripts/fuzz [-j N] SECONDS [FUZZER...]\n"},
        {"scripts/fuzz", "--quite 60", 2, "fuzz: unknown option \"--quite\"\n"},
        {"scripts/fuzz", "60 PropertyListFuzz --quite", 2, "fuzz: unknown option \"--quite\"\n"},
        {"scripts/fuzz", "60 PropertyListFuz", 2, "fuzz: no fuzzer is named \"PropertyListFuz\"; the fuzzers are:"},
        {"scripts/build-progress", "--help", 0, "usage: scripts/build-progress LOG [NAME]\n"},
        {"scripts/build-progress", "--quite", 2, "build-progress: unknown option \"--quite\"\n"},
        {"scripts/build-progress", "build.log build/ extra", 2, "usage: scripts/build-progress LOG [NAME]\n"},
        {".ci/run", "--help", 0, "usage: .ci/run\n"},
        {".ci/run", "--quite", 2, "run: unknown argument \"--quite\"\n"},
    };
    for (const Case& c : cases) {
        for (const char* environment : {"", "RDX_JOBS=0"}) {
            SCOPED_TRACE(c.script + " " + c.arguments + " " + environment);
            ScriptTree tree;
            const auto before = treeOf(tree.top.path());
            const auto outcome = tree.run(environment, c.script, c.arguments, c.status == 0);
            EXPECT_EQ(outcome.status, c.status) << outcome.output;
            EXPECT_EQ(outcome.output.substr(0, c.shown.size()), c.shown) << outcome.output;
            EXPECT_EQ(tree.callsMade(), "") << "the script ran something";
            EXPECT_EQ(treeOf(tree.top.path()), before) << "the script changed its tree";
        }
    }
}

// scripts/test hands the ctest options it takes to both ctest runs, after the set-up, and runs
// the tests RDX_JOBS at a time unless they give their own -j.
TEST(ScriptArguments, TheTestScriptPassesItsArgumentsToCtestAfterTheSetUp)
{
    ScriptTree tree;
    tree.standIn(tree.top.file("scripts/setup"), 0);
    std::filesystem::create_directories(tree.top.file("build"));
    const auto outcome = tree.run("RDX_JOBS=3", "scripts/test", "-R Setup -j 2 --output-on-failure --repeat until-pass:2");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_EQ(tree.callsMade(), "setup --quiet\n"
                                "ctest --output-on-failure -j 3 -LE x11 -R Setup -j 2 --output-on-failure --repeat until-pass:2\n"
                                "ctest -N -L x11 -R Setup -j 2 --output-on-failure --repeat until-pass:2\n");
}

} // namespace
