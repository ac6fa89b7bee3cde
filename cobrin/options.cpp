#include "cobrin/options.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "cobrin/usage.h"
#include "eeprom/intel_hex.h"
#include "host/input_file.h"
#include "host/number_text.h"

namespace {

// A 32-bit long's range: out-of-range values saturate, as the standard long
// conversion of such a long does.
std::int32_t to_long32(long long v)
{
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

// Whether the standard conversion would take a digit from `part` at all.
bool takes_a_digit(std::string_view part)
{
    if (!part.empty() && (part[0] == '-' || part[0] == '+'))
        part.remove_prefix(1);
    return !part.empty() && std::isdigit(static_cast<unsigned char>(part[0]));
}

// A part of a list ends at a comma, a blank or the end of the argument.
std::size_t part_length(const char* text) { return std::strcspn(text, ", "); }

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

host::Result<std::int32_t> shiftNum(const char*& arg, const char* what)
{
    if (arg) {
        arg += std::strspn(arg, " ");
        if (*arg == ',')
            arg += 1 + std::strspn(arg + 1, " ");
    }
    if (!arg || !*arg)
        return usage_error("arglist ends abruptly\n");
    std::string_view part(arg, part_length(arg));
    if (!takes_a_digit(part))
        return usage_error(std::string("expecting ") + what + ", got \"" + arg + "\"");
    std::optional<long long> value = host::whole_number(part);
    if (!value)
        return usage_error(host::not_a_number(part));
    arg += part.size();
    return to_long32(*value);
}

host::Result<std::int32_t> shiftOnlyNum(const char*& arg, const char* what)
{
    const char* argument = arg;
    host::Result<std::int32_t> value = shiftNum(arg, what);
    if (value && arg[std::strspn(arg, " ")] != '\0')
        return usage_error(std::string("expecting one ") + what + ", got \"" + argument + "\"");
    return value;
}

host::Result<std::int32_t> shiftFuses(const char*& arg, const char*)
{
    if (!arg || !*arg)
        return usage_error("arglist ends abruptly");
    std::int32_t word = fuses_default;
    for (const char* p = arg; *p; ++p) {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
        for (const FuseLetter& f : fuse_letters)
            if (f.letter == c)
                word = (word & ~f.clear) | f.set;
    }
    return word;
}

std::FILE* shiftFile(const char*& arg, const char* what)
{
    if (!arg || !*arg)
        usage(1, "arglist ends abruptly");
    std::FILE* f = host::open_named_input(arg);
    if (!f)
        usage(2, std::string("can't open ") + what + " " + host::input_name(arg) + ": " + std::strerror(errno));
    return f;
}
