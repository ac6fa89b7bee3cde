// The PIC serial programming frames: 6-bit commands and 16-clock data frames,
// least significant bit first, on the clock and data lines.
#pragma once

#include <cstdint>
#include <vector>

#include "pins/lp_io.h"

// Clocks `count` bits out and returns what the data sense read after each clock.
std::uint16_t pipeBits(std::uint16_t bits, int count);
// pipeBits, and the frame must come back as sent; otherwise the run ends (status 2).
void xPipeBits(std::uint16_t bits, int count);
void genericWrite(int cmd, std::uint16_t data);
std::uint16_t genericRead(int cmd);
// A read frame sent but not looked at yet: on a port that gathers, what follows
// it goes in the same transfer until the word is taken.
struct PendingWord {
    std::vector<PinSample> samples;
};
PendingWord genericReadLater(int cmd);
std::uint16_t word_of(const PendingWord& read);
// Increment Address: the chip's address counter moves on by one cell.
void incrementAddress();
