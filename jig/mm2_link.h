// The "mm2" byte frames between the bench console and a program in the target:
// ten cells of clock pulses, most significant bit first, start bit 0, the data
// bits inverted, stop bit 1.
#pragma once

#include "device/programmer.h"

// The clock pulses around the frames, for the target's program to notice them.
namespace mm2_pulses {
constexpr int before_send = 121;    // before a byte out, from idle lines
constexpr int before_cells = 51;    // after the target's answer, before a byte in
constexpr int after_transmit = 11;  // after the last byte of a transmission
}  // namespace mm2_pulses

void TxDataMM2(Programmer& p, int val, int nclks);
int RecvDataMM2(Programmer& p, int nclks);
