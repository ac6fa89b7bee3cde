#include "host/number_text.h"

#include <cstdio>

#include <cctype>
#include <cstdlib>

namespace host {

namespace {

bool is_hex_digit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// The digits of a number, without its sign.
std::string_view unsigned_part(std::string_view text)
{
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        text.remove_prefix(1);
    return text;
}

bool all_of(std::string_view text, bool (*digit)(char))
{
    for (char c : text)
        if (!digit(c))
            return false;
    return !text.empty();
}

}  // namespace

std::optional<long long> whole_number(std::string_view text, int base)
{
    // The standard conversion skips blanks and a sign itself; a digit must
    // follow them, and nothing may follow the digits.
    std::string copy(text);
    if (copy.empty())
        return std::nullopt;
    const char* start = copy.c_str();
    char* end = nullptr;
    long long value = std::strtoll(start, &end, base);
    std::string_view digits = unsigned_part(copy);
    if (end == start || *end != '\0' || digits.empty() || !std::isalnum(static_cast<unsigned char>(digits[0])))
        return std::nullopt;
    return value;
}

std::string not_a_number(std::string_view text)
{
    std::string quoted = text.empty() ? "\"\"" : std::string(text);
    std::string_view digits = unsigned_part(text);
    std::string rule;
    if (digits.size() > 1 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        rule = "hex digits are 0-9 and A-F";
    else if (all_of(digits, is_hex_digit))
        rule = digits[0] == '0' ? "a leading 0 means octal, whose digits are 0-7; hex needs 0x" : "hex needs 0x";
    else
        rule = "give decimal digits, hex after 0x or octal after a leading 0";
    return quoted + " is not a number: " + rule;
}

std::string hex_text(unsigned value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

}  // namespace host
