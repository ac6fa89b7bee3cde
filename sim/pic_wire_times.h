// The minimum times of the PIC serial programming wire, and whether the host's
// edges keep them. No maximum clock period exists: only edges that come too
// soon break anything.
#pragma once

#include <cstdint>

#include "sim/chip.h"

namespace sim {

// The data sheets' figures, in ns: data setup and hold around a falling clock
// edge the chip latches, and the gap from a command's last falling edge to the
// first rising edge of its data frame.
struct PicMinimums {
    BoardTime setup = 100;
    BoardTime hold = 100;
    BoardTime command_to_data = 1'000;
};
inline constexpr PicMinimums pic_minimums{};

// Which minimum an edge broke: the value of a WireEvent::Kind::pic_timing.
enum class PicTiming : std::uint16_t {
    setup = 1,            // data changed too little before a latched falling edge
    hold = 2,             // data changed too soon after one
    command_to_data = 3,  // a data frame's first clock came too soon after its command
};

// When the data line last changed (and what it was before) and when the chip
// last latched a bit or ended a command.
class PicWireTimes {
public:
    void data_changed(bool before, BoardTime t)
    {
        data_before_ = before;
        data_at_ = t;
    }
    // A falling edge at `t` finds `level` on the wire: the level the chip takes.
    // A change too close before the edge (the same write included) misses it.
    bool setup_met(BoardTime t) const { return t - data_at_ >= pic_minimums.setup; }
    bool latched_level(bool level, BoardTime t) const { return setup_met(t) ? level : data_before_; }

    void latched(BoardTime t) { latched_at_ = t; }
    // A data change at `t`, after the edge's own write, that is too soon for it.
    bool breaks_hold(BoardTime t) const { return t > latched_at_ && t - latched_at_ < pic_minimums.hold; }

    void command_ended(BoardTime t) { command_at_ = t; }
    bool data_frame_may_start(BoardTime t) const { return t - command_at_ >= pic_minimums.command_to_data; }

private:
    BoardTime data_at_ = 0;
    bool data_before_ = true;
    BoardTime latched_at_ = 0;
    BoardTime command_at_ = 0;
};

}  // namespace sim
