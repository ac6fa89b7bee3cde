// Calibrated busy waits and processor detection. Each wait is a port's: what it
// has gathered or put off comes first, and a board with a virtual clock
// (the backend) only counts the time.
#pragma once

#include <cstdint>

#include "host/port.h"

namespace host {

// Passes of the timing loop and inner steps a wait ran, for tests.
struct DelayStats {
    std::uint64_t passes = 0;
    std::uint64_t steps = 0;
};

int cputype();
// The loop count lp_cfg asked for, or the processor class's; said at -vv.
void set_loopcnt(LoopCalibration& loop, int verbose);
// Waits at least u x 100 ns: the busy loop, then the clock for what it left.
// Returns what the loop ran (nothing on a board with a virtual clock).
DelayStats sleep100ns(Port& port, unsigned u);
// The same on `backend`, with nothing gathered or owed: a sequence's own wait.
DelayStats busy_sleep100ns(PortBackend& backend, const LoopCalibration& loop, int verbose, unsigned u);
// The busy loop alone, as loopcal times it: its length is the machine's.
DelayStats loop100ns(const LoopCalibration& loop, int verbose, unsigned u);
void usleep(Port& port, unsigned long usec);

// Millisecond and whole-second waits of the standard library, through the backend.
void delay_ms(Port& port, unsigned ms);
void sleep_seconds(Port& port, unsigned s);
// The bench console is about to wait for a person's next line.
void wait_for_person(Port& port);

}  // namespace host
