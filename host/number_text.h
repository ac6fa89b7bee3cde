// Numbers typed by a person, read whole: the prefixed notation (0x or 0X for
// hex, a leading 0 for octal, decimal otherwise, an optional sign). Text after
// the digits is refused rather than dropped: "3FF1" read as 3 would program
// something nobody asked for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

// The number `text` spells, all of it; nothing when any of it is not a digit of
// its base (or there is no digit). `base` 10 reads decimal only. A number past
// the range of long long saturates, as the standard conversion does.
std::optional<long long> whole_number(std::string_view text, int base = 0);

// Why `text` is not a number, naming it and the base rule it breaks:
// "3FF1 is not a number: hex needs 0x".
std::string not_a_number(std::string_view text);

// `value` in `digits` upper-case hex digits, after "0x": "0x3FFF", "0xFF".
std::string hex_text(unsigned value, int digits = 4);

}  // namespace host
