// The quiet set-up that CI runs shows how far its build has come, and RDX_JOBS, the number of
// jobs a set-up may run at once, is checked before anything starts; scripts/fuzz checks its job
// counts as the set-up does and builds its tree with RDX_JOBS jobs.
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using testfiles::runProgram;
using testfiles::shellQuoted;

const std::string scripts = RDX_SCRIPTS;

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
        const auto outcome =
            runProgram(shellQuoted(scripts + "/build-progress") + " " + shellQuoted(log) + " build/ < " + shellQuoted(input));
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
// anything, and the content generator refuses it too. The set-up runs with a PATH of bash and
// dirname alone, so that one that went on could neither install nor build.
TEST(SetupJobs, AJobCountThatIsNoNumberAboveZeroIsRefusedBeforeAnythingRuns)
{
    testfiles::TempFolder tools;
    for (const char* tool : {"bash", "dirname"})
        std::filesystem::create_symlink(std::string("/usr/bin/") + tool, tools.file(tool));
    for (const char* jobs : {"0", "-2", "four", "2x", " "}) {
        SCOPED_TRACE(jobs);
        testfiles::TempFolder folder;
        const auto setup = runProgram("RDX_JOBS=" + shellQuoted(jobs) + " PATH=" + shellQuoted(tools.path()) + " " +
                                      shellQuoted(scripts + "/setup") + " --quiet");
        EXPECT_EQ(setup.status, 2);
        EXPECT_EQ(setup.output, "setup: RDX_JOBS must be a number of jobs above 0, not \"" + std::string(jobs) + "\"\n");
        const auto generator = runProgram(shellQuoted(RDX_MAKE_CONTENT) + " --jobs " + shellQuoted(jobs) + " " +
                                          shellQuoted(folder.file("content")));
        EXPECT_EQ(generator.status, 2);
        EXPECT_EQ(generator.output,
                  "make-content: --jobs takes a number of threads from 1 to 9999, not \"" + std::string(jobs) + "\"\n");
    }
}

// A copy of scripts/fuzz in a folder of its own, so that the tree it works on (the folder above
// its own) is the test's, and a PATH of bash, dirname and tail beside a cmake that notes its
// arguments in "cmake-arguments" and fails, as a build that stops at once.
struct FuzzCopy {
    FuzzCopy()
    {
        std::filesystem::create_directories(top.file("scripts"));
        std::filesystem::copy_file(scripts + "/fuzz", top.file("scripts/fuzz"));
        for (const char* tool : {"bash", "dirname", "tail"})
            std::filesystem::create_symlink(std::string("/usr/bin/") + tool, tools.file(tool));
        testfiles::writeText(tools.file("cmake"), "#!/bin/bash\necho \"$*\" >> " + shellQuoted(top.file("cmake-arguments")) + "\nexit 1\n");
        std::filesystem::permissions(tools.file("cmake"), std::filesystem::perms::owner_all);
    }
    testfiles::Outcome run(const std::string& environment, const std::string& arguments) const
    {
        return runProgram(environment + " PATH=" + shellQuoted(tools.path()) + " " + shellQuoted(top.file("scripts/fuzz")) +
                          " " + arguments);
    }
    std::string cmakeArguments() const
    {
        const auto bytes = testfiles::readBytes(top.file("cmake-arguments"));
        return std::string(bytes.begin(), bytes.end());
    }
    testfiles::TempFolder top;
    testfiles::TempFolder tools;
};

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
        FuzzCopy fuzz;
        const auto outcome = fuzz.run(c.environment, c.arguments);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.output, c.message);
        EXPECT_EQ(fuzz.cmakeArguments(), "") << "nothing was configured or built";
        EXPECT_FALSE(std::filesystem::exists(fuzz.top.file("build-fuzz")));
    }
}

TEST(FuzzJobs, TheFuzzTreeBuildsWithRdxJobsJobs)
{
    struct Case {
        std::string environment;
        std::string build;
    };
    const Case cases[] = {
        {"RDX_JOBS=3", "--build build-fuzz --parallel 3 -- -k 0\n"},
        {"", "--build build-fuzz -- -k 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment);
        FuzzCopy fuzz;
        // A tree configured already: the script goes straight to its build.
        std::filesystem::create_directories(fuzz.top.file("build-fuzz"));
        testfiles::writeText(fuzz.top.file("build-fuzz/build.ninja"), "");
        const auto outcome = fuzz.run(c.environment, "-j 2 60");
        EXPECT_EQ(outcome.status, 1) << outcome.output;
        EXPECT_EQ(fuzz.cmakeArguments(), c.build);
    }
}

} // namespace
