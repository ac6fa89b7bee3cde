// Program memory of a part with write latches: a block of them is loaded word
// by word and written at once, with the counter on its last word. The counter
// cannot go back without a reset, so the words written are checked later, all
// in one pass from a fresh reset.
#pragma once

#include <cstdint>

#include "device/programmer.h"

// Writes the blocks that `count` words from `addr` touch. A word of a block the
// words do not name is loaded with what the chip holds, so it keeps its value.
// Returns the cells that differ, in a compare-only run (which writes nothing),
// or that would need an erase first; the cells written wait for
// check_program_blocks.
int program_blocks(Programmer& p, std::uint16_t addr, int count, const std::uint16_t* buf);

// Reads the words written since the last check, from a fresh reset, and writes
// the blocks of those that read wrong again, a few times at most. Returns the
// cells that still do not hold what was asked.
int check_program_blocks(Programmer& p);
