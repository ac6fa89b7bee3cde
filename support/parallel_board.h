// The lp_cfg of the parallel-port board most tests use, on the simulated board
// described by the file "board" beside it.
#pragma once

#include <string>

namespace support {

inline const std::string parallel_lp_cfg =
    "port = sim:board\nbase = 0x378\npower = d0\nmclr = d1\nclock = d2\ndata = d3\ndata_f = ~busy\nclock_f = ack\n";

}  // namespace support
