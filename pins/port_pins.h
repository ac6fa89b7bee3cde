// The pins each kind of port has: a gpiochip only its lines (gpioN), an FTDI
// chip only its bit-bang pins (D0-D7), a parallel or serial port only its
// registers' bits. The simulated board takes them all.
#pragma once

#include <string>

#include "host/device_calls.h"
#include "host/result.h"
#include "pins/wiring.h"

// An lp_cfg pin that the chosen port cannot reach, or gpio lines and FTDI pins
// in one file, are its failure (status 1), naming the keywords, the pins and
// what to do. `cfg` is the file the pins came from.
host::Status refuse_pins_the_port_lacks(const Wiring& wiring, const std::string& cfg,
                                        host::DeviceCalls& calls = host::system_calls());
