// Opening the simulated board named by lp_cfg's "port = sim:FILE".
#pragma once

#include <memory>
#include <string>

#include "sim/board.h"

namespace sim {

std::unique_ptr<Board> open_board(const std::string& board_file, const HostSetup& host, int base);

// The board in use (also behind gpio-sim's fake chip), or null when the port
// layer talks to something else.
Board* active_board();

}  // namespace sim
