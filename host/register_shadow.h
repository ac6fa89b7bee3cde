// The lines of a port that has registers (a parallel port, a serial port's UART,
// raw I/O, the simulated board): which register and bit each line is (line =
// offset x 8 + bit), which registers are read, and the shadow of the bytes last
// written to or read from each, so that a drive writes only the registers whose
// byte differs, in register order, and a sense reads only those that hold inputs.
#pragma once

#include <cstdint>

#include "host/drive_hints.h"
#include "host/line_mask.h"
#include "host/line_use.h"
#include "host/registers.h"

namespace host {

class RegisterShadow {
public:
    // The registers shadowed: offsets 0 to 6.
    static constexpr int shadowed = 7;

    // `base`: the I/O address of offset 0.
    RegisterShadow(Registers& registers, int base) : registers_(registers), base_(base) {}

    void use(const LineUse& use);
    // The byte register `offset` holds before the first drive, where it is not 0.
    void start_at(int offset, std::uint8_t byte) { last_[offset] = byte; }
    void drive(LineMask levels, DriveHints hints)
    {
        drive_through(levels, hints, [this](int port, std::uint8_t byte) { registers_.out(port, byte); });
    }
    // The same, each write made by `out(port, byte)`: a backend that is its own
    // registers then takes them without a virtual call for each.
    template <class Out>
    void drive_through(LineMask levels, DriveHints hints, Out out);
    LineMask sense()
    {
        return sense_through([this](int port) { return registers_.in(port); });
    }
    template <class In>
    LineMask sense_through(In in);

private:
    bool in_use(int offset) const;
    bool read_by_sense(int offset) const;

    Registers& registers_;
    int base_;
    LineUse use_;
    std::uint8_t last_[shadowed] = {};
    // The offsets in use, and which of them a sense reads, worked out once from
    // the lines in use: a drive and a sense look at those alone.
    std::uint8_t used_[shadowed] = {};
    int used_count_ = 0;
    std::uint8_t read_ = 0;    // bit i: offset i is read by a sense
    std::uint8_t inputs_ = 0;  // bit i: offset i is a read-only register
};

// A read-only register is written too when its byte differs: the parallel port
// drops the write, the simulated board counts it as an access.
template <class Out>
void RegisterShadow::drive_through(LineMask levels, DriveHints hints, Out out)
{
    for (int i = 0; i < used_count_; ++i) {
        const int offset = used_[i];
        const auto wanted = static_cast<std::uint8_t>(levels >> (8 * offset));
        const bool input = (inputs_ >> offset) & 1;
        if (hints.sense_unread && input)
            last_[offset] = wanted;
        bool again = hints.rewrite_all && !input;
        if (!again && wanted == last_[offset])
            continue;
        out(base_ + offset, wanted);
        last_[offset] = wanted;
    }
}

template <class In>
LineMask RegisterShadow::sense_through(In in)
{
    LineMask lines = 0;
    for (int i = 0; i < used_count_; ++i) {
        const int offset = used_[i];
        if (read_ & 1u << offset)
            last_[offset] = in(base_ + offset);
        lines |= LineMask{last_[offset]} << (8 * offset);
    }
    return lines;
}

}  // namespace host
