// A parallel port through Linux's ppdev driver (/dev/parportN): register bytes
// as ioctls, no root needed.
#pragma once

#include <string>

#include "host/device_calls.h"
#include "port/device_refusal.h"

namespace host {

// Opens `device` and claims the port for this process alone. `base` is the I/O
// address that slot 0 is written to.
OpenResult open_ppdev(const std::string& device, int base, DeviceCalls& calls = system_calls());

}  // namespace host
