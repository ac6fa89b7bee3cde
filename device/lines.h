// Driving and sampling the board's lines through the register shadow.
#pragma once

#include "pins/lp_io.h"

// Sets a line's logical level in the shadow; nothing moves until a flush.
inline void set_line(int pin, int level) { lpb_write(&lpb, pin, level); }

// Writes the changed registers, then samples the inputs.
inline void flush_lines()
{
    lpb_flush(&lpb);
    lpb_refresh(&lpb);
}

inline int line_is_high(int pin) { return lpb_test(&lpb, pin); }
