// The line state of one board: the shadow of the port's first seven registers,
// with named, optionally inverted pins, what is being gathered for the port, and
// the port itself (its backend and the busy loop's calibration).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/port.h"
#include "host/sequence.h"
#include "pins/pin_number.h"
#include "pins/wiring.h"

// The registers the shadow keeps: slots 0 to 6.
constexpr int register_slots = 7;

class LineState final : public host::Port {
public:
    std::int16_t base = 0;                      // I/O address of slot 0
    std::uint16_t last[register_slots] = {};    // byte last written to or read from each register
    std::uint16_t wanted[register_slots] = {};  // byte each register should hold
    std::int16_t ports_in_use = 0;              // bit i: slot i is accessed by flush and refresh
    std::int16_t owed = 0;                      // bit i: a refresh of input slot i not read yet
    std::int16_t sensed = 0;                    // bit i: a sense pin is in slot i

    // What is being gathered (see lpb_gather_begin).
    struct Gathered {
        host::Sequence sequence;
        bool active = false;  // port accesses and waits join `sequence`
        int depth = 0;
        int pending[register_slots] = {-1, -1, -1, -1, -1, -1, -1};  // the sample `last` waits for
        std::vector<std::function<void()>> afters;
        int run = 0;        // the number of the run being gathered
        host::Samples ran;  // the samples of the last run
    };
    Gathered gathered;
    bool owing = false;  // a refresh's reads are owed, made before any other access or wait

    host::Sequence* gathering() override { return gathered.active ? &gathered.sequence : nullptr; }
    void run_gathered() override;
    void settle_owed_read() override;
};

// The name the line state has always had.
using lp_io = LineState;

void lpb_write(LineState* lpb, int bit, int val);
void lpb_flush(LineState* lpb);
// The input registers are read when a pin of theirs is tested, or before any
// other port access or wait, whichever comes first; a flush makes the read moot.
void lpb_refresh(LineState* lpb);
int lpb_test(LineState* lpb, int bit);
// The output registers may not hold what `last` says (a run cut off between a
// write and its record): the next flush writes every one in use.
void lpb_forget(LineState* lpb);

// Gathering: while a sequence is gathered, the shadow's writes, reads and the
// waits between them join it instead of reaching the port, and the sequence
// runs as a whole (host::Sequence). The shadow's rules stay what they are: a
// read whose byte decides a later write (an input register written back by a
// flush) becomes a write that depends on the sample.
//
// A level that may not have been read yet.
struct PinSample {
    int run = -1;     // the run whose samples hold it; -1: known already
    int sample = -1;  // its number in that run's samples
    int pin = -1;
    int level = 0;  // when known already
};
// From here on (nested: until as many lpb_gather_end) port accesses are gathered;
// at the outermost end they run, unless the backend gathers until a level is
// needed (lpb_level, lpb_test).
void lpb_gather_begin(LineState* lpb);
void lpb_gather_end(LineState* lpb);
// Like lpb_test, but without running the sequence: the level is taken later.
PinSample lpb_sample(LineState* lpb, int bit);
// The level of a sample, running the gathered sequence first if it holds it.
int lpb_level(LineState* lpb, const PinSample& sample);
// Runs `then` once everything gathered so far has run (at once when nothing is).
void lpb_after(LineState* lpb, std::function<void()> then);
// Runs what has been gathered.
void lpb_run(LineState* lpb);
// A run that ends in the middle of a frame (a signal, a fatal error) drops what
// was gathered and what waited for it: the frame is cut, and its checks would
// look at samples it never took. Later accesses start afresh.
void lpb_abandon(LineState* lpb);

// The shadow of the port `wiring` describes: its base, the slots its pins are
// in and those it senses on; the busy loop's count that lp_cfg asks for too.
void use_wiring(LineState* lpb, const Wiring& wiring);
