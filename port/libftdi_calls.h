// The real FTDI chip, through libftdi1 (linked only into the programs that open a port).
#pragma once

#include <memory>

#include "host/ftdi_calls.h"

namespace host {

std::unique_ptr<FtdiCalls> libftdi_calls();

}  // namespace host
