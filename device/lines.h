// Driving and sampling the board's lines through the register shadow.
#pragma once

#include <functional>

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

// A frame of line changes is gathered into one sequence for the port: from
// begin_frame to end_frame, the levels sampled (sample_line) are taken once it
// has run (level_of), and what needs them waits for it (after_frame). A backend
// that costs a transfer per run keeps gathering across frames, until a level
// is needed to decide what comes next.
inline void begin_frame() { lpb_gather_begin(&lpb); }
inline void end_frame() { lpb_gather_end(&lpb); }
inline PinSample sample_line(int pin) { return lpb_sample(&lpb, pin); }
inline int level_of(const PinSample& sample) { return lpb_level(&lpb, sample); }
inline void after_frame(std::function<void()> then) { lpb_after(std::move(then)); }
