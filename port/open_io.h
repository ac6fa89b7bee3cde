// Opening the port that lp_cfg names: one of the hardware backends beside it, or
// the simulated board of sim/, which lies below and knows no backend but through
// the interface of host/backend.h.
#pragma once

#include "host/port.h"
#include "host/result.h"
#include "pins/wiring.h"

// Installs the backend in `port`; a port that cannot be chosen, held or opened
// is refused (status 1), with nothing installed.
host::Status open_io(host::Port& port, const Wiring& wiring);
// Closes and removes it; a file of its own it could not write (the simulated
// board's trace) is returned (status 2), the port closed and removed all the same.
host::Status close_io(host::Port& port);
