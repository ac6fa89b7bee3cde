// Calibrated busy waits and processor detection.
#pragma once

#include <cstdint>

// Loop count from lp_cfg's "loop"; negative lets the processor class decide.
extern std::int16_t p_loopcnt;

namespace host {

extern std::int16_t ucpu;      // processor class, -1 until the first usleep
extern std::uint16_t loopcnt;  // passes of the busy loop; 0 = no busy waiting
extern volatile std::uint16_t slpcnt1;

// Passes of the timing loop and inner steps a wait ran, for tests.
struct DelayStats {
    std::uint64_t passes = 0;
    std::uint64_t steps = 0;
};

int cputype();
void set_loopcnt();
// Waits at least u x 100 ns: the busy loop, then the clock for what it left.
// Returns what the loop ran (nothing on a board with a virtual clock).
DelayStats sleep100ns(unsigned u);
// The busy loop alone, as loopcal times it: its length is the machine's.
DelayStats loop100ns(unsigned u);
void usleep(unsigned long usec);

// Millisecond and whole-second waits of the standard library, through the backend.
void delay_ms(unsigned ms);
void sleep_seconds(unsigned s);
// The bench console is about to wait for a person's next line.
void wait_for_person();

// Back to the start values (tests).
void reset_delays();

}  // namespace host
