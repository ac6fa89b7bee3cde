// The simulated board set up in-process, the way a program starts: the lp_cfg
// of a folder read as set_progpath would have read it there, into a fresh run.
#pragma once

#include <string>

#include "pins/line_state.h"
#include "pins/wiring.h"

namespace support {

// Reads `folder`/lp_cfg into `wiring`, so that a board file it names ("port =
// sim:board") is found in `folder`, and sets the line state `lines` up for it.
// 0 when read, -1 when there is no such file; a mistake in it is said on
// stderr as a program would say it, and its status returned.
int read_lp_cfg(const std::string& folder, Wiring& wiring, LineState& lines);

}  // namespace support
