// Direct in/out instructions on the port registers (x86, root only).
#pragma once

#include <memory>

#include "host/backend.h"
#include "host/device_calls.h"
#include "host/result.h"

namespace host {

// Obtains access to the eight registers at `base` with ioperm (which covers
// every port address, so iopl is never needed). When the system refuses, the
// failure (status 1) names the ports, the reason and what to do.
Result<std::unique_ptr<PortBackend>> open_raw_io(int base, DeviceCalls& calls = system_calls());

}  // namespace host
