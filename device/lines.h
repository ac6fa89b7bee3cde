// Driving and sampling the board's lines through the register shadow of a run.
#pragma once

#include <functional>

#include "device/programmer.h"
#include "pins/line_state.h"

// Sets a line's logical level in the shadow; nothing moves until a flush.
inline void set_line(Programmer& p, int pin, int level) { lpb_write(&p.lines, pin, level); }

// Writes the changed registers, then samples the inputs.
inline void flush_lines(Programmer& p)
{
    lpb_flush(&p.lines);
    lpb_refresh(&p.lines);
}

inline int line_is_high(Programmer& p, int pin) { return lpb_test(&p.lines, pin); }

// A frame of line changes is gathered into one sequence for the port: from
// begin_frame to end_frame, the levels sampled (sample_line) are taken once it
// has run (level_of), and what needs them waits for it (after_frame). A backend
// that costs a transfer per run keeps gathering across frames, until a level
// is needed to decide what comes next.
inline void begin_frame(Programmer& p) { lpb_gather_begin(&p.lines); }
inline void end_frame(Programmer& p) { lpb_gather_end(&p.lines); }
inline PinSample sample_line(Programmer& p, int pin) { return lpb_sample(&p.lines, pin); }
inline int level_of(Programmer& p, const PinSample& sample) { return lpb_level(&p.lines, sample); }
inline void after_frame(Programmer& p, std::function<void()> then) { lpb_after(&p.lines, std::move(then)); }
