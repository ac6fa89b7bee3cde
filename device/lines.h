// Driving and sampling the board's lines through the line state of a run. Once
// the run has failed (Programmer::failed) they touch nothing and read low: the
// protocol code above them stops at its next check.
#pragma once

#include <string>

#include "device/programmer.h"
#include "pins/line_state.h"

// Sets a line's logical level in the line state; nothing moves until a flush.
inline void set_line(Programmer& p, int pin, int level)
{
    if (!p.failed())
        lpb_write(&p.lines, pin, level);
}

// Drives the levels set, then samples the sense lines (read when looked at).
inline void flush_lines(Programmer& p)
{
    if (p.failed())
        return;
    lpb_flush(&p.lines);
    lpb_refresh(&p.lines);
}

// A frame of line changes is gathered into one sequence for the port: from
// begin_frame to end_frame; the levels sampled (sample_line) are taken once it
// has run (level_of). A backend that costs a transfer per run keeps gathering
// across frames, until a level is needed to decide what comes next: what looks
// at a frame's samples later (an echo check, a trace) asks whether it has run.
inline bool frame_has_run(const Programmer& p, const PinSample& sample) { return lpb_ran(&p.lines, sample); }

// The point a trace line asked for now waits for: the end of what has been
// gathered so far.
inline PinSample frame_mark(const Programmer& p) { return lpb_mark(&p.lines); }

// Prints the trace lines whose frames have run, before anything runs again:
// each run replaces the samples of the one before.
void print_frame_trace(Programmer& p);
inline void frame_trace_ran(Programmer& p)
{
    if (!p.frame_trace.empty())
        print_frame_trace(p);
}

inline void begin_frame(Programmer& p)
{
    frame_trace_ran(p);
    lpb_gather_begin(&p.lines);
}

inline void end_frame(Programmer& p)
{
    lpb_gather_end(&p.lines);
    frame_trace_ran(p);
}

inline PinSample sample_line(Programmer& p, int pin)
{
    return p.failed() ? PinSample{-1, -1, pin, 0} : lpb_sample(&p.lines, pin);
}

inline int level_of(Programmer& p, const PinSample& sample)
{
    if (p.failed())
        return 0;
    int level = lpb_level(&p.lines, sample);
    frame_trace_ran(p);
    return level;
}

inline int line_is_high(Programmer& p, int pin) { return level_of(p, sample_line(p, pin)); }

// Runs what has been gathered so far.
inline void run_frames(Programmer& p)
{
    lpb_run(&p.lines);
    frame_trace_ran(p);
}

// Queues a trace line, printed once what came before it has run.
void trace_frame(Programmer& p, FrameTraceLine line);
