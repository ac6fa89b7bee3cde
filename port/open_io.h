// Opening the port that lp_cfg names: one of the hardware backends beside it, or
// the simulated board of sim/, which lies below and knows no backend but through
// the interface of host/backend.h.
#pragma once

#include "host/port.h"
#include "pins/wiring.h"

// Installs the backend in `port`; a port that cannot be opened ends the program (status 1).
void open_io(host::Port& port, const Wiring& wiring);
// Closes and removes it; a file of its own it could not write (the simulated
// board's trace) then ends the program (status 2).
void close_io(host::Port& port);
