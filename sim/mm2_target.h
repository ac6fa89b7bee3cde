// A program in the target that answers the bench console's mm2 frames: it takes
// every frame the host sends and, once the host has been quiet for a while,
// sends each byte back. A cell is `cell` clock pulses long; the frames are the
// host's: start bit 0, the data bits inverted, most significant first, stop bit 1.
#pragma once

#include <deque>

#include "sim/chip.h"

namespace sim {

class Mm2Target : public Chip {
public:
    Mm2Target(int cell, WireLog* log) : cell_(cell < 1 ? 1 : cell), log_(log) {}

    void lines_changed(const Pins& before, const Pins& after, BoardTime t) override;
    bool pulls_data_low() const override { return pull_; }
    void time_passed(BoardTime) override {}

private:
    enum class State { off, idle, receiving, sending };
    static constexpr int cells = 10;
    static bool runs(const Pins& p) { return p.power && !p.vpp; }

    void clock_rose(bool data, BoardTime t);
    void clock_fell(BoardTime t);
    void frame_received(BoardTime t);
    int quiet_needed() const { return 2 * cell_ + 150; }  // longer than the host's gaps between its frames

    int cell_;
    WireLog* log_;
    State state_ = State::off;
    int pulse_ = 0;  // pulses into the frame, or of quiet
    int levels_[cells] = {};
    std::deque<int> echo_;
    int sending_ = 0;  // the frame word being sent
    bool pull_ = false;
};

}  // namespace sim
