// Opening and closing the programmer connection, and the reset into programming mode.
#pragma once

#include <cstdint>

extern std::int16_t cobrin_verbose;  // device-core traces: 1 connection, 2 per bit

void power_and_reset();
void progSetup();
void progShutdown();

// The device core's state back to the start values (tests).
void reset_device_state();
