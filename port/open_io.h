// Opening the port that lp_cfg names: one of the hardware backends of host/, or
// the simulated board of sim/. It lives above both, so that neither knows the other.
#pragma once

// Installs the backend; a port that cannot be opened ends the program (status 1).
void open_io();
void close_io();
