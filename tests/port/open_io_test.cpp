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
    void TearDown() override { EXPECT_TRUE(close_io(lpb).has_value()); }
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
    ASSERT_TRUE(open_io(lpb, wiring).has_value());
    sim::Board* board = sim::active_board(lpb.backend());
    ASSERT_NE(board, nullptr);
    lpb_write(&lpb, wiring.clock, 1);
    lpb_flush(&lpb);
    lpb_refresh(&lpb);
    EXPECT_TRUE(board->lines().clock);
    EXPECT_EQ(lpb_test(&lpb, wiring.clock_f), 1);
    EXPECT_TRUE(close_io(lpb).has_value());
    EXPECT_EQ(sim::active_board(lpb.backend()), nullptr);
}

// A port that cannot be opened is refused with status 1, and nothing is installed.
TEST_F(OpenIo, RefusalsSayWhichAndWhy)
{
    const struct {
        const char* lp_cfg;
        std::string says;  // the start of the refusal
    } cases[] = {
        {"port = sim:nowhere\n", "cannot read the board file " + dir.file("cfg/nowhere")},
        {"port = /dev/parportNoSuchPort\n", "cannot open /dev/parportNoSuchPort: no such device"},
    };
    for (const auto& c : cases) {
        configure(c.lp_cfg);
        host::Status opened = open_io(lpb, wiring);
        ASSERT_FALSE(opened) << c.lp_cfg;
        EXPECT_EQ(opened.error().status, 1) << c.lp_cfg;
        EXPECT_EQ(opened.error().message.rfind(c.says, 0), 0u) << opened.error().message;
        EXPECT_FALSE(lpb.installed()) << c.lp_cfg;
    }
}

// cobrin -P opens the connection twice; the port stays the one opened first.
TEST_F(OpenIo, OpeningAgainKeepsThePort)
{
    dir.write("cfg/board", "chip = none\n");
    configure("port = sim:board\nbase = 0x378\nclock = c1\n");
    ASSERT_TRUE(open_io(lpb, wiring).has_value());
    sim::Board* first = sim::active_board(lpb.backend());
    EXPECT_TRUE(open_io(lpb, wiring).has_value());
    EXPECT_EQ(sim::active_board(lpb.backend()), first);
    EXPECT_TRUE(close_io(lpb).has_value());
    EXPECT_EQ(sim::active_board(lpb.backend()), nullptr);
}

}  // namespace
