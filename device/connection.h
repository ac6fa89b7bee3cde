// Opening and closing the programmer connection, and the reset into programming mode.
#pragma once

#include <cstdint>

extern std::int16_t cobrin_verbose;  // device-core traces: 1 connection, 2 per bit

void power_and_reset();
void progSetup();
void progShutdown();

// MCLR low, a wait, then supply, clock and data low: the chip leaves programming
// mode before it loses power. `rewrite_all` writes every register whatever the
// shadow believes, for a run cut off at any point.
void lines_down(bool rewrite_all);

// The device core's state back to the start values (tests).
void reset_device_state();
