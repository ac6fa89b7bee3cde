#include "cobrin/options.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cobrin/usage.h"
#include "eeprom/intel_hex.h"
#include "host/input_file.h"

const char* loptarg = nullptr;

namespace {

// The standard long conversion of a 32-bit long: out-of-range values saturate.
std::int32_t to_long32(const char* text, char** end)
{
    long long v = std::strtoll(text, end, 0);
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

constexpr std::int32_t fuses_default = 0x3FF1;  // XT, watchdog off, not protected
constexpr std::int32_t fuse_code_protect = 0x10;
constexpr std::int32_t fuse_watchdog = 0x4;
constexpr std::int32_t fuse_powerup = 0x8;
constexpr std::int32_t fuse_oscillator = 0x3;

struct FuseLetter {
    char letter;
    std::int32_t clear;
    std::int32_t set;
};

constexpr FuseLetter fuse_letters[] = {
    {'c', fuse_code_protect, 0}, {'w', 0, fuse_watchdog},   {'u', 0, fuse_powerup},    {'l', fuse_oscillator, 0},
    {'x', fuse_oscillator, 1},   {'h', fuse_oscillator, 2}, {'r', fuse_oscillator, 3},
};

}  // namespace

std::int32_t shiftNum(const char* what)
{
    if (loptarg) {
        while (*loptarg == ' ')
            ++loptarg;
        if (*loptarg == ',')
            ++loptarg;
    }
    if (!loptarg || !*loptarg)
        usage(1, "arglist ends abruptly\n");
    char* end = nullptr;
    std::int32_t value = to_long32(loptarg, &end);
    if (end == loptarg)
        usage(1, std::string("expecting ") + what + ", got \"" + loptarg + "\"");
    loptarg = end;
    return value;
}

std::int32_t shiftFuses(const char*)
{
    if (!loptarg || !*loptarg)
        usage(1, "arglist ends abruptly");
    std::int32_t word = fuses_default;
    for (const char* p = loptarg; *p; ++p) {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
        for (const FuseLetter& f : fuse_letters)
            if (f.letter == c)
                word = (word & ~f.clear) | f.set;
    }
    return word;
}

std::FILE* shiftFile(const char* what)
{
    if (!loptarg || !*loptarg)
        usage(1, "arglist ends abruptly");
    std::FILE* f = host::open_input_file(loptarg);
    if (!f)
        usage(2, std::string("can't open ") + what + " " + loptarg + ": " + std::strerror(errno));
    return f;
}
