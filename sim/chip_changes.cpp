#include "sim/chip_changes.h"

#include <algorithm>

namespace sim {

namespace {

using host::Failure;
using host::Result;

constexpr std::string_view blanks = " \t";
constexpr std::string_view form = "TIME_MS:IMAGE, TIME_MS:IMAGE:PART or TIME_MS:- (the socket left empty)";

// Built by appending: g++ 12 at -O2 warns wrongly (-Wrestrict) of a quote
// concatenated before a temporary string.
Failure wrong(std::string_view item, const std::string& what)
{
    std::string text(1, '"');
    text.append(item).append("\": ").append(what);
    return {1, text};
}

Result<std::uint64_t> milliseconds(std::string_view item, std::string_view digits)
{
    const std::string expected = "a change is " + std::string(form) +
                                 ", its time a whole number of milliseconds up to " +
                                 std::to_string(latest_chip_change_ms);
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return wrong(item, expected);
    std::uint64_t ms = 0;
    for (char c : digits)
        ms = ms * 10 + static_cast<std::uint64_t>(c - '0');
    if (ms > latest_chip_change_ms)
        return wrong(item, expected);
    return ms;
}

std::string pic_names()
{
    std::string names;
    for (const PicVariantInfo& v : pic_variants)
        names += (names.empty() ? "" : ", ") + std::string(v.name);
    return names;
}

Result<PicVariant> pic_part(std::string_view item, std::string_view name)
{
    for (const PicVariantInfo& v : pic_variants)
        if (name == v.name)
            return v.variant;
    std::string what(1, '"');
    what.append(name).append("\" is no PIC part; a part is named as chip names it: ").append(pic_names());
    return wrong(item, what);
}

// What goes into the socket: "IMAGE", "IMAGE:PART" or "-".
Result<ChipChange> chip_put_in(std::string_view item, std::string_view what, std::uint64_t ms)
{
    if (what == "-")
        return ChipChange{ms, "", std::nullopt};
    std::size_t colon = what.find(':');
    std::string_view image = what.substr(0, colon);
    if (image.empty() || image == "-")
        return wrong(item, "a change is " + std::string(form));
    if (colon == std::string_view::npos)
        return ChipChange{ms, std::string(image), std::nullopt};
    Result<PicVariant> part = pic_part(item, what.substr(colon + 1));
    if (!part)
        return part.error();
    return ChipChange{ms, std::string(image), *part};
}

Result<ChipChange> chip_change(std::string_view item)
{
    std::size_t colon = item.find(':');
    if (colon == std::string_view::npos)
        return wrong(item, "a change is " + std::string(form));
    Result<std::uint64_t> ms = milliseconds(item, item.substr(0, colon));
    if (!ms)
        return ms.error();
    return chip_put_in(item, item.substr(colon + 1), *ms);
}

}  // namespace

Result<std::vector<ChipChange>> parse_chip_changes(std::string_view text)
{
    std::vector<ChipChange> changes;
    while (true) {
        std::size_t start = text.find_first_not_of(blanks);
        if (start == std::string_view::npos)
            break;
        text.remove_prefix(start);
        std::string_view item = text.substr(0, text.find_first_of(blanks));
        text.remove_prefix(item.size());
        Result<ChipChange> change = chip_change(item);
        if (!change)
            return change.error();
        const std::uint64_t before = changes.empty() ? 0 : changes.back().time_ms;
        if (change->time_ms <= before)
            return wrong(item,
                         std::to_string(change->time_ms) + " ms is not after " +
                             (changes.empty() ? std::string("the start (the board's chip is the one in the socket "
                                                            "at 0)")
                                              : "the change before it (" + std::to_string(before) + " ms)") +
                             ": each change comes later than the one before");
        changes.push_back(*change);
    }
    if (changes.empty())
        return Failure{1, "no change: give at least one, " + std::string(form)};
    return changes;
}

}  // namespace sim
