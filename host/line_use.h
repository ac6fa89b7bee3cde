// What a board uses of its port, as lp_cfg describes it: the lines it uses and
// the lines it senses. A port with registers uses every line of a register that
// one of the board's lines is in.
#pragma once

#include "host/line_mask.h"

namespace host {

struct LineUse {
    LineMask lines = 0;
    LineMask sensed = 0;
    bool operator==(const LineUse&) const = default;
};

}  // namespace host
