// The device core against a simulated board in a scratch folder, opened the way
// the programs open it: lp_cfg read, then open_io on "port = sim:board".
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "device/chip_table.h"
#include "device/connection.h"
#include "host/delay.h"
#include "host/verbose.h"
#include "pins/cfg_search.h"
#include "pins/lp_cfg.h"
#include "pins/lp_io.h"
#include "port/open_io.h"
#include "sim/open_board.h"
#include "tests/support/parallel_board.h"
#include "tests/support/scratch_dir.h"

namespace device_test {

// A parallel-port board with both sense inputs.
inline const std::string& parallel_cfg = testing_support::parallel_lp_cfg;

class DeviceTest : public testing::Test {
protected:
    void SetUp() override { reset_all(); }
    void TearDown() override
    {
        close_io();
        reset_all();
    }

    // Writes lp_cfg and the board file, and reads lp_cfg.
    void configure(const std::string& board, const std::string& lp_cfg = parallel_cfg)
    {
        dir.write("lp_cfg", lp_cfg);
        dir.write("board", board);
        testing::internal::CaptureStderr();
        lpb_cfg_read(dir.file("lp_cfg").c_str(), config_name_count, config_names);
        std::string messages = testing::internal::GetCapturedStderr();
        ASSERT_EQ(messages, "");
        p_port_dir = dir.path() + "/";
    }

    // Opens the port layer on the board, as progSetup does first.
    sim::Board& open(const std::string& board, const std::string& lp_cfg = parallel_cfg)
    {
        configure(board, lp_cfg);
        open_io();
        return *sim::active_board();
    }

    static void reset_all()
    {
        reset_config();
        reset_lpb();
        reset_cfg_search();
        host::reset_delays();
        reset_device_state();
        verbose = 0;
    }

    testing_support::ScratchDir dir;
};

}  // namespace device_test
