#include "host/fail.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace host {

void fail(int status, const std::string& message)
{
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, message.c_str());
    end_run(status);
}

void note(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, message.c_str());
}

void end_run(int status) { std::exit(status); }

}  // namespace host
