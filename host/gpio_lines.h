// What the board asks of each GPIO line: its offset, how it is requested, and
// the lp_cfg keywords on it (for messages). The port's line i is line i here.
#pragma once

#include <string>
#include <vector>

#include "host/gpio_calls.h"

namespace host {

struct GpioLine {
    unsigned offset = 0;
    LineRequest how = LineRequest::output;
    std::string roles;  // "mclr", "data and data_f"; empty: named, then replaced, so not requested
    // The level an output is requested at: the one that means off (1 for an
    // inverted pin), so that opening the port switches nothing on.
    int rest = 0;
    bool operator==(const GpioLine&) const = default;
};

using GpioLines = std::vector<GpioLine>;

}  // namespace host
