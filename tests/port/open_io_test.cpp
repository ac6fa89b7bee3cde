#include "port/open_io.h"

#include <gtest/gtest.h>

#include "pins/cfg_search.h"
#include "pins/line_state.h"
#include "pins/lp_cfg.h"
#include "sim/open_board.h"
#include "support/board_setup.h"
#include "support/scratch_dir.h"

namespace {

using support::ScratchDir;

class OpenIo : public testing::Test {
protected:
    void TearDown() override { close_io(lpb); }
    void configure(const std::string& lp_cfg)
    {
        dir.write("cfg/lp_cfg", lp_cfg);
        ASSERT_EQ(support::read_lp_cfg(dir.file("cfg"), wiring, lpb), 0);
    }
    ScratchDir dir;
    Wiring wiring;
    LineState lpb;
};

// The board file is found beside the lp_cfg, and takes its wiring from it.
TEST_F(OpenIo, SimulatedBoardFromLpCfg)
{
    dir.write("cfg/boards/one", "chip = none\n");
    configure("port = sim:boards/one\nbase = 0x278\nclock = c1\nclock_f = ack\n");
    open_io(lpb, wiring);
    sim::Board* board = sim::active_board(lpb.backend());
    ASSERT_NE(board, nullptr);
    lpb_write(&lpb, wiring.clock, 1);
    lpb_flush(&lpb);
    lpb_refresh(&lpb);
    EXPECT_TRUE(board->lines().clock);
    EXPECT_EQ(lpb_test(&lpb, wiring.clock_f), 1);
    close_io(lpb);
    EXPECT_EQ(sim::active_board(lpb.backend()), nullptr);
}

TEST_F(OpenIo, MissingBoardFileSaysWhich)
{
    configure("port = sim:nowhere\n");
    EXPECT_EXIT(open_io(lpb, wiring), testing::ExitedWithCode(1), "cannot read the board file .*cfg/nowhere");
}

TEST_F(OpenIo, ADeviceThatCannotBeOpenedSaysWhichAndWhy)
{
    configure("port = /dev/parportNoSuchPort\n");
    EXPECT_EXIT(open_io(lpb, wiring), testing::ExitedWithCode(1), "cannot open /dev/parportNoSuchPort: no such device");
}

// cobrin -P opens the connection twice; the port stays the one opened first.
TEST_F(OpenIo, OpeningAgainKeepsThePort)
{
    dir.write("cfg/board", "chip = none\n");
    configure("port = sim:board\nbase = 0x378\nclock = c1\n");
    open_io(lpb, wiring);
    sim::Board* first = sim::active_board(lpb.backend());
    open_io(lpb, wiring);
    EXPECT_EQ(sim::active_board(lpb.backend()), first);
    close_io(lpb);
    EXPECT_EQ(sim::active_board(lpb.backend()), nullptr);
}

}  // namespace
