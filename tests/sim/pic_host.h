// A tiny stand-in for the host and the board: bit-bangs frames into a chip the
// way the programs do, one pin write per microsecond, and resolves the
// open-collector data wire like the board (re-notifying the chip when its own
// pull moved the wire).
#pragma once

#include <cstdint>
#include <vector>

#include "sim/chip.h"

namespace sim::test {

// The events of one kind in a chip's log, in order.
template <class Log>
std::vector<WireEvent> events_of(const Log& log, WireEvent::Kind kind)
{
    std::vector<WireEvent> out;
    for (const WireEvent& e : log)
        if (e.kind == kind)
            out.push_back(e);
    return out;
}

class PicHost {
public:
    static constexpr BoardTime write_ns = 1'000;

    explicit PicHost(Chip& chip) : chip_(chip) {}

    BoardTime now() const { return t_; }
    const Pins& wire() const { return wire_; }
    bool sample() const { return wire_.data; }

    // One register write: every line the host drives, changed at once.
    void write(bool power, bool vpp, bool clock, bool data) { write_in(write_ns, power, vpp, clock, data); }
    // The same, `gap` after the write before (0: at the same moment).
    void write_in(BoardTime gap, bool power, bool vpp, bool clock, bool data)
    {
        t_ += gap;
        host_ = {power, vpp, clock, data};
        resolve();
    }
    void set_clock(bool c) { write(host_.power, host_.vpp, c, host_.data); }
    void set_data(bool d) { write(host_.power, host_.vpp, host_.clock, d); }
    void set_vpp(bool v) { write(host_.power, v, host_.clock, host_.data); }
    void set_power(bool p) { write(p, host_.vpp, host_.clock, host_.data); }
    void set_clock_in(BoardTime gap, bool c) { write_in(gap, host_.power, host_.vpp, c, host_.data); }
    void set_data_in(BoardTime gap, bool d) { write_in(gap, host_.power, host_.vpp, host_.clock, d); }

    void wait(BoardTime ns)
    {
        t_ += ns;
        chip_.time_passed(t_);
    }

    // Power with the lines low, then MCLR to Vpp, and the lines held low as the
    // programs hold them.
    static constexpr BoardTime entry_hold_ns = 100'000;
    void enter()
    {
        write(true, false, false, false);
        write(true, true, false, false);
        wait(entry_hold_ns);
    }
    void power_down() { write(false, false, false, false); }

    // Set data, raise clock, sample, lower clock; LSB first. Returns the samples.
    std::uint16_t clock_bits(std::uint16_t bits, int count)
    {
        std::uint16_t got = 0;
        for (int i = 0; i < count; ++i) {
            set_data((bits >> i) & 1);
            set_clock(true);
            if (sample())
                got |= static_cast<std::uint16_t>(1u << i);
            samples_.push_back(sample());
            set_clock(false);
        }
        set_data(true);
        return got;
    }

    std::uint16_t command(std::uint16_t code) { return clock_bits(code, 6); }
    void load(std::uint16_t code, std::uint16_t value)
    {
        command(code);
        clock_bits(static_cast<std::uint16_t>((value << 1) & 0x7FFE), 16);
    }
    // The host releases the line (drives 1) for the data bits and 0 for start and stop.
    std::uint16_t read(std::uint16_t code)
    {
        command(code);
        return static_cast<std::uint16_t>((clock_bits(0x7FFE, 16) & 0x7FFE) >> 1);
    }
    void increment(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            command(0x06);
    }

    std::vector<bool>& samples() { return samples_; }

private:
    void resolve()
    {
        Pins next = host_;
        next.data = host_.data && !chip_.pulls_data_low();
        notify(next);
        // The chip's pull may have changed with this write: tell it the new wire level.
        Pins settled = next;
        settled.data = host_.data && !chip_.pulls_data_low();
        if (settled != next)
            notify(settled);
    }
    void notify(const Pins& next)
    {
        if (next == wire_)
            return;
        const Pins before = wire_;
        wire_ = next;
        chip_.lines_changed(before, next, t_);
    }

    Chip& chip_;
    BoardTime t_ = 0;
    Pins host_{false, false, false, false};
    Pins wire_{false, false, false, false};
    std::vector<bool> samples_;
};

}  // namespace sim::test
