// Runs a built program as a user would: in a folder, with arguments and input,
// capturing both output streams and the exit status.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct RunResult {
    std::string out;
    std::string err;
    int status = -1;  // exit status, or 128 + signal number
};

struct RunRequest {
    std::string exe;                 // the file to execute
    std::string argv0;               // what the program sees as its name
    std::vector<std::string> args;
    std::string cwd;
    std::string input;               // standard input
    int pause_ms = 0;                // > 0: input given a line at a time, with this pause before each
};

RunResult run_program(const RunRequest& request);

}  // namespace testing_support
