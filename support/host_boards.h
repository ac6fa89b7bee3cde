// The hosts' sides of a board that the end-to-end tables run on: the parallel
// port, and the same board wired to an FTDI chip's bit-bang pins (an FT232R's
// names; the board's lines follow lp_cfg either way).
#pragma once

#include <string>
#include <vector>

#include "support/parallel_board.h"

namespace support {

struct HostBoard {
    const char* name;
    std::string lp_cfg;
};

inline const std::string ftdi_lp_cfg =
    "port = ftdi-sim:board\npower = TXD\nmclr = RXD\nclock = RTS\ndata = DTR\ndata_f = CTS\nclock_f = DSR\n";

inline const std::vector<HostBoard> host_boards = {
    {"parallel", parallel_lp_cfg},
    {"ftdi", ftdi_lp_cfg},
};

inline void PrintTo(const HostBoard& board, std::ostream* os) { *os << board.name; }

}  // namespace support
