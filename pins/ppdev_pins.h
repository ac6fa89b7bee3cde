// The pins a parallel port reached through ppdev cannot have.
#pragma once

#include <string>

#include "host/device_calls.h"
#include "host/result.h"
#include "pins/wiring.h"

// Through ppdev the kernel's parallel-port driver passes only c0-c3 of the
// control register: an lp_cfg pin on c4-c7 with a port that leads to ppdev is
// its failure (status 1), naming the keywords and pins and what to do. `cfg` is
// the file the pins came from.
host::Status refuse_pins_ppdev_cannot_reach(const Wiring& wiring, const std::string& cfg,
                                            host::DeviceCalls& calls = host::system_calls());
