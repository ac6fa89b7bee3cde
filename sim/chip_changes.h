// Chips taken out of the PIC socket and put in at set board times, as an
// operator on a production line does: "TIME_MS:IMAGE", "TIME_MS:IMAGE:PART" or
// "TIME_MS:-" (the socket left empty), separated by blanks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/result.h"
#include "sim/pic_variants.h"

namespace sim {

struct ChipChange {
    std::uint64_t time_ms;
    std::string image;               // as written; empty: the socket is left empty
    std::optional<PicVariant> part;  // none: the part of the board's own chip
    bool empty() const { return image.empty(); }
    bool operator==(const ChipChange&) const = default;
};

// A change's board time in milliseconds: a day is longer than any run.
inline constexpr std::uint64_t latest_chip_change_ms = 86'400'000;

// The changes in order; each time later than the one before, the first later
// than 0 (the board's own chip is the one in the socket then). A mistake is
// returned as a failure (status 1) whose message says what is wrong, for the
// caller to put after the file and line.
host::Result<std::vector<ChipChange>> parse_chip_changes(std::string_view text);

}  // namespace sim
