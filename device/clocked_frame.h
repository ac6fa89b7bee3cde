// A frame clocked out on the PIC's lines: what was sent, and the sense input's
// samples after each clock, taken once the port has run the frame.
#pragma once

#include <array>
#include <cstdint>

#include "pins/line_state.h"

// A data frame's 16 clocks are the most a frame has.
constexpr int frame_clocks_max = 16;

struct ClockedFrame {
    std::uint16_t sent = 0;
    int count = 0;
    std::array<PinSample, frame_clocks_max> samples{};
};
