/*
 * Turns the text given to -T into a chip table row, trying part names before numbers, and builds
 * the refusal from the same table.
 */
#include "device/chip_choice.h"

#include <optional>

#include "device/chip_table.h"
#include "host/number_text.h"

bool known_chip_number(long long number)
{
    // The bound is tested before the cast: 4294968980 could otherwise narrow to 1684 and pass. Row
    // 0 means that no row has the number.
    return number <= 0 || (number < 0x10000 && chip_row(static_cast<int>(number)) != 0);
}

host::Result<int> chip_asked(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    // Text of spaces alone has no first character, and substr would throw on npos.
    const std::string typed = first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') + 1 - first);
    if (std::optional<int> named = chip_row_named(typed))
        return *named;
    std::optional<long long> number = host::whole_number(typed);
    if (!number || !known_chip_number(*number))
        return host::Failure{1, unknown_chip(typed)};
    return *number < 0 ? -1 : chip_row(static_cast<int>(*number));
}

std::string unknown_chip(const std::string& text)
{
    std::string numbers;
    std::string names;
    for (int i = 1; i < chip_rows; ++i) {
        if (chips[i].nameval != 0)
            numbers += std::to_string(chips[i].nameval) + ", ";
        else
            names += std::string(names.empty() ? "" : ", ") + chips[i].name;
    }
    const bool number = host::whole_number(text).has_value();
    return std::string(number ? "no chip is numbered " : "no chip is named ") + text + ": -T takes " + numbers +
           "0 to detect, or a part's name: " + names;
}
