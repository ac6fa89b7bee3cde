#include "sim/mm2_target.h"

namespace sim {

void Mm2Target::lines_changed(const Pins& before, const Pins& after, BoardTime t)
{
    if (!runs(after)) {
        state_ = State::off;
        pull_ = false;
        return;
    }
    if (!runs(before)) {
        state_ = State::idle;  // the program starts afresh
        pulse_ = 0;
        echo_.clear();
        pull_ = false;
    }
    if (!before.clock && after.clock)
        clock_rose(after.data, t);
    if (before.clock && !after.clock)
        clock_fell(t);
}

// A cell's level is read in its middle; the start bit is a low line at a pulse.
void Mm2Target::clock_rose(bool data, BoardTime t)
{
    switch (state_) {
    case State::idle:
        if (!data) {
            state_ = State::receiving;
            pulse_ = 1;
            return;
        }
        ++pulse_;
        return;
    case State::receiving: {
        ++pulse_;
        int middle = cell_ / 2 + 1;
        if ((pulse_ - middle) % cell_ == 0 && pulse_ >= middle) {
            int k = (pulse_ - middle) / cell_;
            if (k < cells)
                levels_[k] = data;
            if (k == cells - 1)
                frame_received(t);
        }
        return;
    }
    case State::sending: ++pulse_; return;
    case State::off: return;
    }
}

// Sent levels change at the end of a cell's last pulse.
void Mm2Target::clock_fell(BoardTime t)
{
    if (state_ == State::idle && !echo_.empty() && pulse_ >= quiet_needed()) {
        sending_ = ((~(echo_.front() * 2)) | 1) & 0x1FF;  // bit 9 (start) is 0
        if (log_)
            log_->push_back({WireEvent::Kind::mm2_sent, t, static_cast<std::uint16_t>(echo_.front()), true});
        echo_.pop_front();
        state_ = State::sending;
        pulse_ = 0;
        pull_ = true;
        return;
    }
    if (state_ != State::sending || pulse_ % cell_ != 0)
        return;
    int k = pulse_ / cell_;
    if (k < cells) {
        pull_ = ((sending_ >> (cells - 1 - k)) & 1) == 0;
        return;
    }
    pull_ = false;
    state_ = State::idle;
    pulse_ = cell_ * 2 + 150 - cell_;  // one idle cell before the next byte
}

void Mm2Target::frame_received(BoardTime t)
{
    int byte = 0;
    for (int k = 1; k <= 8; ++k)
        byte = (byte << 1) | (levels_[k] ? 0 : 1);
    bool framed = levels_[0] == 0 && levels_[cells - 1] == 1;
    if (log_)
        log_->push_back({WireEvent::Kind::mm2_received, t, static_cast<std::uint16_t>(byte), framed});
    if (framed)
        echo_.push_back(byte);
    state_ = State::idle;
    pulse_ = -(cell_ - cell_ / 2 - 1);  // the rest of the stop cell is not quiet yet
}

}  // namespace sim
