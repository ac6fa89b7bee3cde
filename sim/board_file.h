// Reading a board file (the lp_cfg syntax: "key = value", "#" comments).
#pragma once

#include <string>

#include "host/result.h"
#include "sim/board_config.h"

namespace sim {

// Paths in the file are taken relative to the file's folder. An unknown key or a
// bad value is refused with a message naming the file, line and key (status 1).
host::Result<BoardConfig> read_board_file(const std::string& path, const HostSetup& host);

}  // namespace sim
