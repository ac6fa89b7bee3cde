// Opening and closing the programmer connection, and the reset into programming mode.
#pragma once

#include <cstdint>

extern std::int16_t device_verbose;  // device-core traces: 1 connection, 2 per bit
// The name the traces have always been known by.
inline std::int16_t& cobrin_verbose = device_verbose;

void power_and_reset();

// A board whose lines do not read back as driven would program nothing, or a
// phantom chip: it ends the run, except at the bench console, which is there
// to find out why.
enum class LoopbackFailure { ends_the_run, is_reported };
void progSetup(LoopbackFailure on_failure = LoopbackFailure::ends_the_run);
void progShutdown();

// MCLR low, a wait, then supply, clock and data low: the chip leaves programming
// mode before it loses power. `rewrite_all` writes every register whatever the
// shadow believes, for a run cut off at any point.
void lines_down(bool rewrite_all);

// The device core's state back to the start values (tests).
void reset_device_state();
