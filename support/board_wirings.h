// The boards the end-to-end tables run on: the parallel-port board of most tests,
// and the same board wired to a Raspberry Pi's GPIO lines through the real GPIO
// backend on a fake gpiochip (gpio-sim), once with a data line and its read-back
// on two lines, once with one open-drain line for both, and wired to an FT232R's
// bit-bang pins through the real FTDI backend on a fake chip (ftdi-sim); and the
// parallel board once more as a board with a bleeder resistor whose MCLR line
// pulls to ground (reset = mclr, charge_ms = 50).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "support/parallel_board.h"

namespace support {

inline const std::string gpio_lp_cfg =
    "port = gpio-sim:board\npower = gpio4\nmclr = gpio17\nclock = gpio27\ndata = gpio22\ndata_f = gpio23\n"
    "clock_f = gpio24\n";
inline const std::string ftdi_lp_cfg =
    "port = ftdi-sim:board\npower = TXD\nmclr = RXD\nclock = RTS\ndata = DTR\ndata_f = CTS\nclock_f = DSR\n";
inline const std::string mclr_reset_lp_cfg = parallel_lp_cfg + "reset = mclr\ncharge_ms = 50\n";
inline const std::string gpio_open_drain_lp_cfg =
    "port = gpio-sim:board\npower = gpio4\nmclr = gpio17\nclock = gpio27\ndata = gpio22\ndata_f = gpio22\n"
    "clock_f = gpio24\n";

struct BoardWiring {
    const char* name;  // a test name part
    std::string lp_cfg;
};

inline void PrintTo(const BoardWiring& w, std::ostream* os) { *os << w.name; }

inline const std::vector<BoardWiring> board_wirings = {
    {"parallel", parallel_lp_cfg},
    {"gpio", gpio_lp_cfg},
    {"gpio_open_drain", gpio_open_drain_lp_cfg},
    {"ftdi", ftdi_lp_cfg},
    {"mclr_reset", mclr_reset_lp_cfg},
};

}  // namespace support
