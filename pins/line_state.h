// The line state of one board: the level each of the port's lines should have,
// with named, optionally inverted pins, what the port was last seen to hold,
// what is being gathered for the port, and the port itself (its backend and the
// busy loop's calibration). Which register holds which line is the backend's.
#pragma once

#include <cstdint>
#include <vector>

#include "host/line_mask.h"
#include "host/port.h"
#include "host/sequence.h"
#include "pins/pin_number.h"
#include "pins/wiring.h"

class LineState final : public host::Port {
public:
    host::LineMask levels = 0;  // the level each line should have, as the port sees it
    host::LineMask known = 0;   // the lines as last driven or sensed
    host::LineMask sensed = 0;  // the sense lines
    bool bit_bang = false;      // the pins are lines of the bit-bang slot (pins/port_lines.h)
    bool forgotten = false;     // the next flush drives every output again

    // What is being gathered (see lpb_gather_begin).
    struct Gathered {
        host::Sequence sequence;
        bool active = false;  // line changes, samples and waits join `sequence`
        int pending = -1;     // the sample `known` waits for
        int run = 0;          // the number of the run being gathered
        host::Samples ran;    // the samples of the last run
    };
    Gathered gathered;
    bool owing = false;  // a refresh's sense is owed, made before any other access or wait

    host::Sequence* gathering() override { return gathered.active ? &gathered.sequence : nullptr; }
    void run_gathered() override;
    void settle_owed_read() override;
};

// The name the line state has always had.
using lp_io = LineState;

void lpb_write(LineState* lpb, int bit, int val);
void lpb_flush(LineState* lpb);
// The sense lines are read when one of them is tested, or before any other port
// access or wait, whichever comes first; a flush makes the read moot.
void lpb_refresh(LineState* lpb);
int lpb_test(LineState* lpb, int bit);
// The outputs may not hold what `known` says (a run cut off between a write and
// its record): the next flush drives every one again.
void lpb_forget(LineState* lpb);

// Gathering: on a backend that gathers (host::PortBackend::gathers), the line
// state's drives, samples and the waits between them join a sequence instead of
// reaching the port, and the sequence runs as a whole (host::Sequence) once a
// level is needed. Any other backend gets each access as it comes, and every
// level is known at once.
//
// A level that may not have been read yet.
struct PinSample {
    int run = -1;     // the run whose samples hold it; -1: known already
    int sample = -1;  // its number in that run's samples
    int pin = -1;
    int level = 0;  // when known already
};
// A frame's bounds. A backend that gathers keeps on past its end, until a level
// is needed (lpb_level, lpb_test); nothing is gathered for any other.
inline void lpb_gather_begin(LineState* lpb)
{
    if (lpb->gathers())
        lpb->gathered.active = true;
}
inline void lpb_gather_end(LineState*) {}
// Like lpb_test, but without running the sequence: the level is taken later.
PinSample lpb_sample(LineState* lpb, int bit);
// The level of a sample, running the gathered sequence first if it holds it.
int lpb_level(LineState* lpb, const PinSample& sample);
// Whether the run that holds `sample` has been made (one known at once has):
// what looks at a frame's samples later (an echo check, a trace) asks first.
bool lpb_ran(const LineState* lpb, const PinSample& sample);
// The end of what has been gathered so far, as a point to wait for: known at
// once when nothing is.
PinSample lpb_mark(const LineState* lpb);
// Runs what has been gathered.
void lpb_run(LineState* lpb);
// A run that ends in the middle of a frame (a signal, a fatal error) drops what
// was gathered and what waited for it: the frame is cut, and its checks would
// look at samples it never took. Later accesses start afresh.
void lpb_abandon(LineState* lpb);

// The line state of the port `wiring` describes: how its pins are the port's
// lines and which of them are sensed; the busy loop's count that lp_cfg asks for too.
void use_wiring(LineState* lpb, const Wiring& wiring);
