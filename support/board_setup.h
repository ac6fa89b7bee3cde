// The simulated board set up in-process, the way a program starts: the lp_cfg
// of a folder read as set_progpath would have read it there, into a fresh run.
#pragma once

#include <string>

#include "pins/line_state.h"
#include "pins/wiring.h"

namespace support {

// Reads `folder`/lp_cfg into `wiring`, so that a board file it names ("port =
// sim:board") is found in `folder`, and sets the line state `lines` up for it.
// The result of lpb_cfg_read: 0 when read.
int read_lp_cfg(const std::string& folder, Wiring& wiring, LineState& lines);

}  // namespace support
