#include "host/long_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/version.h"

namespace host {

void answer_long_options(int argc, char* const argv[], const char* usage_format)
{
    if (argc < 2)
        return;
    if (std::strcmp(argv[1], "--help") == 0)
        std::printf(usage_format, argv[0]);
    else if (std::strcmp(argv[1], "--version") == 0)
        std::printf("%s: Version %s\n", argv[0], suite_version);
    else
        return;
    std::exit(std::fflush(stdout) == 0 ? 0 : 2);
}

}  // namespace host
