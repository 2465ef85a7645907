#pragma once
#include <string>

namespace rdx::render {

// Parses an rdx-render command line (argv[0] is the program), renders and reports on standard
// output, each line headed by program. `invocation` begins each line of --help's usage (empty:
// program). Answers the exit status: 0, or 1 after a message on standard error.
int runRenderCommand(const std::string& program, int argc, const char* const* argv,
                     const std::string& invocation = "");

}  // namespace rdx::render
