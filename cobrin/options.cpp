#include "cobrin/options.h"

#include <cctype>
#include <cstdio>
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

struct FuseLetter {
    char letter;
    std::int32_t clear;
    std::int32_t set;
};

// The letters that mean the same bits on every 16x84: watchdog on, oscillator.
constexpr FuseLetter common_letters[] = {
    {'w', 0, 0x4}, {'l', 0x3, 0}, {'x', 0x3, 1}, {'h', 0x3, 2}, {'r', 0x3, 3},
};

// Per layout: the word with no letter (XT, watchdog and power-up timer off, not
// protected), and what C (protection on) and U (power-up timer on) do. The
// numbered rows keep the bits they always wrote, a 16C84's.
struct LetterSet {
    ConfigLayout layout;
    std::int32_t blank;
    FuseLetter protect;
    FuseLetter power_up;
};

constexpr LetterSet letter_sets[] = {
    {ConfigLayout::either_16x84, 0x3FF1, {'c', 0x10, 0}, {'u', 0, 0x8}},
    {ConfigLayout::pic16c84, 0x3FF1, {'c', 0x10, 0}, {'u', 0, 0x8}},
    {ConfigLayout::pic16f84, 0x3FF9, {'c', 0x3FF0, 0}, {'u', 0x8, 0}},
};

const LetterSet* letters_of(ConfigLayout layout)
{
    for (const LetterSet& set : letter_sets)
        if (set.layout == layout)
            return &set;
    return nullptr;
}

std::int32_t apply(std::int32_t word, const FuseLetter& f, char c)
{
    return f.letter == c ? (word & ~f.clear) | f.set : word;
}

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

host::Result<std::int32_t> shiftFuses(const char*& arg, const char*, ConfigLayout layout)
{
    if (!arg || !*arg)
        return usage_error("arglist ends abruptly");
    const LetterSet* set = letters_of(layout);
    if (!set)
        return host::Failure{1, letters_refused("this part")};
    std::int32_t word = set->blank;
    for (const char* p = arg; *p; ++p) {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
        for (const FuseLetter& f : common_letters)
            word = apply(word, f, c);
        word = apply(apply(word, set->protect, c), set->power_up, c);
    }
    return word;
}

std::string letters_refused(const std::string& part)
{
    return "-C's letters are the 16x84's bits, which " + part +
           "'s configuration word does not have: nothing was written; give the word with -c (the data sheet lays out "
           "its bits)";
}

std::string either_part_note(std::int32_t word)
{
    char text[320];
    std::snprintf(text, sizeof text,
                  "-C wrote 0x%04X for a 16C84 or a 16F84, which look alike: bit 3 = %d: a 16C84's power-up timer %s, "
                  "a 16F84's %s; bit 4 = %d: %s; -T 16c84 or -T 16f84 writes the part's own bits",
                  static_cast<unsigned>(word), (word >> 3) & 1, (word & 0x8) ? "on" : "off",
                  (word & 0x8) ? "off" : "on", (word >> 4) & 1,
                  (word & 0x10) ? "neither code-protected" : "a 16C84 code-protected, a 16F84 only with bits 13:5 at 0 too");
    return text;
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
