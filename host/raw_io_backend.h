// Direct in/out instructions on the port registers (x86, root only).
#pragma once

#include <memory>

#include "host/backend.h"

namespace host {

// Obtains access to the eight registers at `base`; ends the program with a
// message naming the ports and the reason when the system refuses.
std::unique_ptr<PortBackend> open_raw_io(int base);

}  // namespace host
