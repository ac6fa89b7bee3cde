#include "host/long_options.h"

#include <cstdio>
#include <cstring>

#include "host/version.h"

namespace host {

std::optional<int> answer_long_options(int argc, char* const argv[], const char* usage_format)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0)
            std::printf(usage_format, argv[0]);
        else if (std::strcmp(argv[i], "--version") == 0)
            std::printf("%s: Version %s\n", argv[0], suite_version);
        else
            continue;
        return std::fflush(stdout) == 0 ? 0 : 2;
    }
    return std::nullopt;
}

}  // namespace host
