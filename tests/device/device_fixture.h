// The device core against a simulated board in a scratch folder, opened the way
// the programs open it: lp_cfg read, then open_io on "port = sim:board".
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "device/chip_table.h"
#include "device/connection.h"
#include "device/programmer.h"
#include "host/delay.h"
#include "pins/cfg_search.h"
#include "pins/line_state.h"
#include "pins/lp_cfg.h"
#include "port/ftdi_backend.h"
#include "port/open_io.h"
#include "sim/fake_ft232r.h"
#include "sim/open_board.h"
#include "support/board_setup.h"
#include "support/captured_stream.h"
#include "support/parallel_board.h"
#include "support/scratch_dir.h"

namespace device_test {

// A parallel-port board with both sense inputs.
inline const std::string& parallel_cfg = support::parallel_lp_cfg;

class DeviceTest : public testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(close_io(prog.lines).has_value()); }

    // Writes lp_cfg and the board file, and reads lp_cfg.
    void configure(const std::string& board, const std::string& lp_cfg = parallel_cfg)
    {
        dir.write("lp_cfg", lp_cfg);
        dir.write("board", board);
        support::CapturedStream captured_err(stderr);
        support::read_lp_cfg(dir.path(), prog.wiring, prog.lines);
        std::string messages = captured_err.text();
        ASSERT_EQ(messages, "");
    }

    // Opens the port layer on the board, as progSetup does first.
    void open_port(const std::string& board, const std::string& lp_cfg = parallel_cfg)
    {
        configure(board, lp_cfg);
        EXPECT_TRUE(open_io(prog.lines, prog.wiring).has_value());
    }
    // The same, handing back the simulated board that is the port (not one
    // behind a fake device, as the FT232R's is).
    sim::Board& open(const std::string& board, const std::string& lp_cfg = parallel_cfg)
    {
        open_port(board, lp_cfg);
        return *sim_board();
    }

    // The simulated board behind the run's port, if that is what it is.
    sim::Board* sim_board() { return sim::active_board(prog.lines.backend()); }
    // The same, or the one behind a fake FT232R.
    sim::Board* any_board()
    {
        if (sim::Board* board = sim_board())
            return board;
        auto* ftdi = dynamic_cast<host::FtdiBackend*>(&prog.lines.backend());
        auto* chip = ftdi ? dynamic_cast<sim::FakeFt232r*>(&ftdi->calls()) : nullptr;
        return chip ? &chip->board() : nullptr;
    }

    support::ScratchDir dir;
    Programmer prog;  // the run's own: every test starts from a fresh one
};

}  // namespace device_test
