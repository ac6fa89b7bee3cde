// The board's wires as the register bits they are, worked out once from the
// wiring: the board reads its lines at every access, and would otherwise go
// through each wire's kind and its pin number's arithmetic each time.
#pragma once

#include <cstdint>

#include "pins/pin_number.h"
#include "sim/board_config.h"

namespace sim {

// A line the host drives: its register bit, or, with no pin, the level it rests
// at. Without a pin the mask is 0, and the bit read is then always clear:
// `flip` alone is the level.
struct DrivenBit {
    std::uint8_t slot = 0;
    std::uint8_t mask = 0;
    bool flip = false;  // with a pin: the pin is inverted; without: the level

    static DrivenBit of(const Wire& wire, bool open_level)
    {
        if (wire.kind != Wire::Kind::pin)
            return {0, 0, open_level};
        return {static_cast<std::uint8_t>(slot_of(wire.pin)), static_cast<std::uint8_t>(1u << bit_of(wire.pin)),
                (wire.pin & pin_inverted) != 0};
    }
    bool level(const std::uint8_t* registers) const { return ((registers[slot] & mask) != 0) != flip; }
};

// What a sense input shows of its line: the line itself, or the level it is
// stuck at (a released one reads high).
struct SensedLevel {
    bool follows = true;
    bool stuck = true;

    static SensedLevel of(const Wire& wire)
    {
        switch (wire.kind) {
        case Wire::Kind::pin: return {true, false};
        case Wire::Kind::low: return {false, false};
        case Wire::Kind::high:
        case Wire::Kind::open: return {false, true};
        }
        return {true, false};
    }
    bool level(bool line) const { return follows ? line : stuck; }
};

// The bit a sense input is read through, if it has one (a stuck or open input
// keeps its pin's bit).
struct SenseBit {
    int slot = -1;  // -1: no pin
    std::uint8_t mask = 0;
    bool inverted = false;

    static SenseBit of(const Wire& wire)
    {
        if (wire.pin < 0)
            return {};
        return {slot_of(wire.pin), static_cast<std::uint8_t>(1u << bit_of(wire.pin)), (wire.pin & pin_inverted) != 0};
    }
    // `byte` with this bit showing `level`, when the bit is in `slot`.
    std::uint8_t show(std::uint8_t byte, int in_slot, bool level) const
    {
        if (slot != in_slot)
            return byte;
        return (level != inverted) ? (byte | mask) : static_cast<std::uint8_t>(byte & ~mask);
    }
};

// The whole wiring so.
struct WireBits {
    DrivenBit power, mclr, clock, data;
    SensedLevel clock_f, data_f;
    SenseBit clock_f_bit, data_f_bit;

    static WireBits of(const Wiring& w)
    {
        return {DrivenBit::of(w.power, false),
                DrivenBit::of(w.mclr, false),
                DrivenBit::of(w.clock, false),
                DrivenBit::of(w.data, true),  // an undriven data line is pulled up
                SensedLevel::of(w.clock_f),
                SensedLevel::of(w.data_f),
                SenseBit::of(w.clock_f),
                SenseBit::of(w.data_f)};
    }
};

}  // namespace sim
