// The simulated board set up in-process, the way a program starts: every
// process-wide setting at its start value, then the lp_cfg of a folder read as
// set_progpath would have read it there.
#pragma once

#include <string>

#include "pins/wiring.h"

namespace support {

// The register shadow's and the delays' settings back to their start values; verbose 0. lp_cfg's and the device core's
// are a Programmer's.
void reset_settings();

// Reads `folder`/lp_cfg into `wiring`, so that a board file it names ("port = sim:board") is found in `folder`, and
// sets the register shadow up for it. The result of lpb_cfg_read: 0 when read.
int read_lp_cfg(const std::string& folder, Wiring& wiring);

}  // namespace support
