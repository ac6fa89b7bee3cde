// A parallel port through Linux's ppdev driver (/dev/parportN): register bytes
// as ioctls, no root needed.
#pragma once

#include <cstdint>
#include <string>

#include "host/device_calls.h"
#include "port/device_refusal.h"

namespace host {

// The data and control bytes that hold the board's lines off.
struct ParallelRest {
    std::uint8_t data = 0;
    std::uint8_t control = 0;
};

// Opens `device`, claims the port for this process alone and writes `rest` to
// it. `base` is the I/O address that slot 0 is written to.
OpenResult open_ppdev(const std::string& device, int base, ParallelRest rest = {},
                      DeviceCalls& calls = system_calls());

}  // namespace host
