#include "device/i2c_master.h"

std::int16_t i2c_debug = 0;
std::uint16_t i2cdelay = 0;
