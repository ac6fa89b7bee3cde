// Shadow of the port's first seven registers, with named, optionally inverted pins.
#pragma once

#include <cstdint>

#include "pins/pin_number.h"

// The registers the shadow keeps: slots 0 to 6.
constexpr int register_slots = 7;

struct lp_io {
    std::int16_t base;                     // I/O address of slot 0
    std::uint16_t last[register_slots];    // byte last written to or read from each register
    std::uint16_t wanted[register_slots];  // byte each register should hold
    std::int16_t ports_in_use;             // bit i: slot i is accessed by flush and refresh
    std::int16_t owed;                     // bit i: a refresh of input slot i not read yet
};

extern lp_io lpb;

void lpb_write(lp_io* lpb, int bit, int val);
void lpb_flush(lp_io* lpb);
// The input registers are read when a pin of theirs is tested, or before any
// other port access or wait, whichever comes first; a flush makes the read moot.
void lpb_refresh(lp_io* lpb);
int lpb_test(lp_io* lpb, int bit);
// The output registers may not hold what `last` says (a run cut off between a
// write and its record): the next flush writes every one in use.
void lpb_forget(lp_io* lpb);

// All fields back to 0 (tests).
void reset_lpb();
