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
    void drive(LineMask levels, DriveHints hints);
    LineMask sense();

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
    std::uint8_t read_ = 0;  // bit i: offset i is read by a sense
};

}  // namespace host
