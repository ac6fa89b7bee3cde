// GPIO lines and register pins do not mix: a gpiochip has only its lines, and
// a port's registers have none of them.
#pragma once

#include <string>

#include "host/device_calls.h"

// An lp_cfg pin that the chosen port cannot reach (gpioN on a parallel or
// serial port, a register pin on a gpiochip) ends the program (status 1),
// naming the keywords, the pins and what to do. The simulated board takes both.
// `cfg` is the file the pins came from.
void refuse_pins_across_gpio(const std::string& cfg, host::DeviceCalls& calls = host::system_calls());
