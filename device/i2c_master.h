// The software I2C master on the clock and data lines.
#pragma once

#include <cstdint>

extern std::int16_t i2c_debug;    // nonzero: trace every bus step
extern std::uint16_t i2cdelay;    // extra microseconds after every line change
