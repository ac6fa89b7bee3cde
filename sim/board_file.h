// Reading a board file (the lp_cfg syntax: "key = value", "#" comments).
#pragma once

#include <string>

#include "sim/board_config.h"

namespace sim {

// Paths in the file are taken relative to the file's folder. An unknown key or a
// bad value ends the program with a message naming the file, line and key (status 1).
BoardConfig read_board_file(const std::string& path, const HostSetup& host);

}  // namespace sim
