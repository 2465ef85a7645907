// The entry of a fuzz target in a build without libFuzzer: runs the target once on each file
// named and on each file of each folder named (in name order, not below it), so that any
// compiler builds the targets and their seeds and old failures can be run again anywhere.
//   <target> FILE_OR_FOLDER...
// It prints each input before running it: a target whose check fails traps, which ends the
// program there, by that signal. With no file at all in the folders it runs the empty input,
// where libFuzzer would start too. A target that reads files writes each input into a temporary
// folder of its own (FuzzScratch.h).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);
// Defined by the targets that set up something once; left null by the others.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

void printUsage(std::FILE* to, const std::string& program)
{
    std::fprintf(to,
                 "usage: %s FILE_OR_FOLDER...\n"
                 "Runs this fuzz target once on each file named and on each file of each folder named\n"
                 "(in name order, not below it); the empty input when there is none. Prints each input\n"
                 "before it runs; a failed check ends the program by a signal. A target that reads files\n"
                 "writes each input into a temporary folder of its own, removed when the program ends.\n",
                 program.c_str());
}

// The inputs an argument names; false, with a message, when it names neither a file nor a folder.
bool collect(const std::string& program, const std::string& argument, std::vector<fs::path>* inputs)
{
    std::error_code error;
    const fs::file_status status = fs::status(argument, error);
    if (fs::is_regular_file(status)) {
        inputs->push_back(argument);
        return true;
    }
    if (!fs::is_directory(status)) {
        std::fprintf(stderr, "%s: \"%s\" is neither a file nor a folder\n", program.c_str(), argument.c_str());
        return false;
    }
    std::vector<fs::path> files;
    for (fs::directory_iterator entry(argument, error), end; !error && entry != end; entry.increment(error)) {
        if (entry->is_regular_file())
            files.push_back(entry->path());
    }
    if (error) {
        std::fprintf(stderr, "%s: cannot list \"%s\": %s\n", program.c_str(), argument.c_str(), error.message().c_str());
        return false;
    }
    std::sort(files.begin(), files.end());
    inputs->insert(inputs->end(), files.begin(), files.end());
    return true;
}

// Runs the target on `bytes` in a heap block of exactly their size, as libFuzzer hands an input
// over, so that a sanitizer sees any read past its end. False when the target answers other
// than 0 or -1 (libFuzzer's "keep it out of the corpus").
bool run(const std::string& program, const std::string& name, const std::vector<char>& bytes)
{
    std::printf("%s: running %s (%zu bytes)\n", program.c_str(), name.c_str(), bytes.size());
    std::fflush(stdout);
    const std::unique_ptr<uint8_t[]> block(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), block.get());
    const int answer = LLVMFuzzerTestOneInput(block.get(), bytes.size());
    if (answer != 0 && answer != -1) {
        std::fprintf(stderr, "%s: the target answered %d for %s\n", program.c_str(), answer, name.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string program = fs::path(argv[0]).filename().string();
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        printUsage(stdout, program);
        return 0;
    }
    if (argc < 2) {
        printUsage(stderr, program);
        return 2;
    }
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') {
            std::fprintf(stderr, "%s: unknown option \"%s\" (--help shows the usage)\n", program.c_str(), argv[i]);
            return 2;
        }
        if (!collect(program, argv[i], &inputs))
            return 2;
    }
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize(&argc, &argv);

    if (inputs.empty() && !run(program, "the empty input", {}))
        return 1;
    for (const fs::path& input : inputs) {
        std::ifstream file(input, std::ios::binary);
        if (!file.is_open()) {
            std::fprintf(stderr, "%s: cannot read \"%s\"\n", program.c_str(), input.c_str());
            return 2;
        }
        const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (!run(program, input.string(), bytes))
            return 1;
    }
    const std::size_t count = inputs.empty() ? 1 : inputs.size();
    std::printf("%s: %zu input%s, every check held\n", program.c_str(), count, count == 1 ? "" : "s");
    return 0;
}
