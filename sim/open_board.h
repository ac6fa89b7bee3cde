// Opening the simulated board named by lp_cfg's "port = sim:FILE".
#pragma once

#include <memory>
#include <string>

#include "host/result.h"
#include "pins/wiring.h"
#include "sim/board.h"

namespace sim {

// The simulated board's wiring starts as lp_cfg describes it.
HostSetup host_setup(const ::Wiring& w);

// A board file or chip image that cannot be used is refused (status 1).
host::Result<std::unique_ptr<Board>> open_board(const std::string& board_file, const HostSetup& host, int base);

// The board `backend` is (also behind gpio-sim's fake chip), or null when it is
// something else.
Board* active_board(host::PortBackend& backend);

}  // namespace sim
