// A bit-banging I2C master for chip tests: each write changes the lines the way
// one host register write would, a step apart, and the wire is the AND of the
// host and the chip's pull, re-notified whenever that pull changes it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "sim/chip.h"

namespace sim::test {

class I2cTestBus {
public:
    // Every phase then lasts what a 400 kHz part needs (at most 1.3 us).
    static constexpr BoardTime fast_mode_step_ns = 2000;

    explicit I2cTestBus(Chip& chip, BoardTime step_ns = fast_mode_step_ns) : chip_(chip), step_ns_(step_ns) {}

    BoardTime now() const { return t_; }
    const Pins& pins() const { return pins_; }

    void power(bool on)
    {
        Pins next = pins_;
        next.power = on;
        apply(next);
    }

    // One host register write: SCL and host SDA as given (both may change at once).
    void write(bool scl, bool sda)
    {
        host_sda_ = sda;
        Pins next = pins_;
        next.clock = scl;
        next.data = wire_data();
        apply(next);
    }

    void wait(BoardTime ns)
    {
        t_ += ns;
        chip_.time_passed(t_);
    }

    void start() { steps({{0, 1}, {1, 1}, {1, 0}, {0, 0}}); }
    void stop() { steps({{0, 0}, {1, 0}, {1, 1}}); }

    // Byte out, then the acknowledge clock with SDA released: true when acknowledged.
    bool send_byte(std::uint8_t byte)
    {
        write(0, 0);
        for (int bit = 7; bit >= 0; --bit)
            send_bit((byte >> bit) & 1);
        return ack_clock(true);
    }

    // Byte in, then the acknowledge clock: `ack` true pulls SDA low for it.
    std::uint8_t read_byte(bool ack)
    {
        write(0, 1);
        std::uint8_t byte = 0;
        for (int bit = 7; bit >= 0; --bit) {
            write(1, 1);
            byte = static_cast<std::uint8_t>((byte << 1) | (pins_.data ? 1 : 0));
            write(0, 1);
        }
        ack_clock(!ack);
        return byte;
    }

    // START, then each byte; returns which were acknowledged.
    std::vector<bool> transfer(std::initializer_list<std::uint8_t> bytes)
    {
        start();
        std::vector<bool> acks;
        for (auto b : bytes)
            acks.push_back(send_byte(b));
        return acks;
    }

    std::vector<std::uint8_t> read_bytes(std::size_t n)
    {
        std::vector<std::uint8_t> out;
        for (std::size_t i = 0; i < n; ++i)
            out.push_back(read_byte(i + 1 < n));
        return out;
    }

private:
    void steps(std::initializer_list<std::pair<int, int>> levels)
    {
        for (auto [scl, sda] : levels)
            write(scl != 0, sda != 0);
    }

    void send_bit(int d) { steps({{0, d}, {1, d}, {0, d}}); }

    bool ack_clock(bool sda)
    {
        write(0, sda);
        write(1, sda);
        const bool low = !pins_.data;
        write(0, sda);
        return low;
    }

    bool wire_data() const { return host_sda_ && !chip_.pulls_data_low(); }

    void apply(const Pins& next)
    {
        t_ += step_ns_;
        notify(next);
        // The chip's pull may have changed with that edge: show it the new wire level.
        for (int settle = 0; settle < 4 && pins_.data != wire_data(); ++settle) {
            Pins pulled = pins_;
            pulled.data = wire_data();
            notify(pulled);
        }
    }

    void notify(const Pins& next)
    {
        if (next == pins_)
            return;
        const Pins before = pins_;
        pins_ = next;
        chip_.lines_changed(before, next, t_);
    }

    Chip& chip_;
    BoardTime step_ns_;
    Pins pins_;
    bool host_sda_ = true;
    BoardTime t_ = 0;
};

}  // namespace sim::test
