// The PIC serial programming frames: 6-bit commands and 16-clock data frames,
// least significant bit first, on the clock and data lines.
#pragma once

#include <cstdint>

#include "device/clocked_frame.h"
#include "device/programmer.h"
#include "pins/line_state.h"

// Clocks `count` bits out and returns what the data sense read after each clock.
std::uint16_t pipeBits(Programmer& p, std::uint16_t bits, int count);
// pipeBits, and the frame must come back as sent: otherwise the target is powered
// down and the run's failure set (status 2). Once it is set, every frame is a
// no-op that reads 0.
void xPipeBits(Programmer& p, std::uint16_t bits, int count);
void genericWrite(Programmer& p, int cmd, std::uint16_t data);
std::uint16_t genericRead(Programmer& p, int cmd);
// A read frame sent but not looked at yet: on a port that gathers, what follows
// it goes in the same transfer until the word is taken.
struct PendingWord {
    ClockedFrame frame;
};
PendingWord genericReadLater(Programmer& p, int cmd);
std::uint16_t word_of(Programmer& p, const PendingWord& read);
// Runs what the port has gathered, checks the echoes still owed and prints the
// trace lines waiting: before the connection closes, so that no wire error goes
// unsaid.
void settle_frames(Programmer& p);
// The rest of a read command whose first `bits_clocked` bits the chip has
// taken already, and its word: the chip is back between commands, its counter
// where it was.
void complete_read_command(Programmer& p, int cmd, int bits_clocked);
// Increment Address: the chip's address counter moves on by one cell.
void incrementAddress(Programmer& p);
// The same, and the driver's mirror of the counter with it. In program memory
// the counter wraps from 0x1FFF to 0: only Load Configuration reaches 0x2000.
inline void next_address(Programmer& p)
{
    incrementAddress(p);
    constexpr std::int32_t configuration_space = 0x2000;
    p.pic.picPC = p.pic.picPC + 1 == configuration_space ? 0 : p.pic.picPC + 1;
}
