// Setting up the simulated board in-process for a benchmark, the way the programs
// open it, with the standard streams out of the way.
#pragma once

#include <cstdio>
#include <string>

#include "cobrin/pic_program.h"
#include "device/connection.h"
#include "eeprom/eeprom24.h"
#include "host/delay.h"
#include "host/io_ports.h"
#include "host/verbose.h"
#include "pins/cfg_search.h"
#include "pins/lp_cfg.h"
#include "pins/lp_io.h"
#include "sim/open_board.h"
#include "tests/support/scratch_dir.h"

namespace bench_board {

inline const std::string lp_cfg =
    "port = sim:board\nloop = 0\nbase = 0x378\npower = d0\nmclr = d1\nclock = d2\ndata = d3\n"
    "data_f = ~busy\nclock_f = ack\n";

inline void reset_everything()
{
    reset_config();
    reset_lpb();
    reset_cfg_search();
    host::reset_delays();
    reset_device_state();
    reset_programming();
    reset_eeprom_state();
    verbose = 0;
}

// Reads the folder's lp_cfg afresh, as a new process would.
inline void configure(const testing_support::ScratchDir& dir)
{
    reset_everything();
    lpb_cfg_read(dir.file("lp_cfg").c_str(), config_name_count, config_names);
    p_port_dir = dir.path() + "/";
}

// Standard output and error go to /dev/null while it lives.
class Quiet {
public:
    Quiet() : out_(stdout), err_(stderr)
    {
        stdout = std::fopen("/dev/null", "w");
        stderr = std::fopen("/dev/null", "w");
    }
    ~Quiet()
    {
        std::fclose(stdout);
        std::fclose(stderr);
        stdout = out_;
        stderr = err_;
    }

private:
    std::FILE* out_;
    std::FILE* err_;
};

inline double resets(const sim::Board& board)
{
    double n = 0;
    const auto& h = board.line_history();
    for (std::size_t i = 1; i < h.size(); ++i)
        n += h[i].lines.mclr && !h[i - 1].lines.mclr;
    return n;
}

}  // namespace bench_board
