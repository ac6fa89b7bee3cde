// The programming cycle of a loaded word or data byte, as the part's family
// runs it: the command, the wait, the end where the chip does not time itself.
#pragma once

#include <cstdint>

#include "device/programmer.h"

// A cell as any run finds it, or one an erase has just cleared (cobrin -e),
// which takes the part's fastest cycle.
enum class CycleOf { word, data_byte, erased_word, erased_data_byte };

// The load the cycle follows: a family that erases before it writes takes the
// load again, since every cycle uses its load up.
struct CellLoad {
    int command;
    std::uint16_t value;
};

// Sends the cycle for a cell just loaded and waits it out; counts the cell as
// programmed (`cells`, for a block of latches).
void program_cycle(Programmer& p, CycleOf what, int cells = 1, CellLoad load = {});
