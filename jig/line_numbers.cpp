#include "jig/line_numbers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

unsigned long prefixed(const char* at, const char** stop)
{
    char* end = nullptr;
    unsigned long v = std::strtoul(at, &end, 0);
    if (stop)
        *stop = end;
    return v;
}

const char* after(const char* stop) { return *stop ? stop + 1 : stop; }

unsigned scanned_unsigned(const char* at, unsigned absent)
{
    unsigned v;
    return std::sscanf(at, "%u", &v) == 1 ? v : absent;
}

const char* from(const char* line, std::size_t k)
{
    std::size_t len = std::strlen(line);
    return line + (k - 1 < len ? k - 1 : len);
}
