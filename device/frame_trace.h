// Trace lines that tell of frames on the lines (the I2C master's, under lp_cfg's
// i2c debugging): each is printed once what came before it on the lines has run
// on the port, in the order the lines were asked for, so that one showing a
// sampled level keeps its place among the others. A port that gathers runs
// frames late; the lines wait for it in the run's own queue, not in the port.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pins/line_state.h"

struct FrameTraceLine {
    enum class Kind : std::uint8_t {
        text,   // `text` as it stands
        sent,   // a byte sent: " 5a+ ", the chip's acknowledge sampled at `mark`
        read,   // a byte read: "=5a+- ", the host's acknowledge, then the chip's at `mark`
        data,   // a byte read, as "data=5a"
        level,  // `text`, then the level sampled at `mark`: "R1"
        burst,  // a clock burst: at `verbose` 3 "`text`{0110}", each pulse showing the level
                // read at the one before it; at 2 a dot for the pulses with 2, 12, 22 ... to come
    };
    Kind kind = Kind::text;
    std::string text;
    std::uint8_t byte = 0;          // sent
    bool host_acks = false;         // read
    PinSample mark;                 // the sample it waits for: the acknowledge, or the run it came in
    std::array<PinSample, 8> bits;  // read, data: most significant first
    std::vector<PinSample> levels;  // burst: one per pulse
    int verbose = 0;                // burst
};

using FrameTrace = std::vector<FrameTraceLine>;
