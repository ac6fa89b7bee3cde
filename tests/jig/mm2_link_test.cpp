// mm2 frames against the simulated target that answers them.
#include "jig/mm2_link.h"

#include <gtest/gtest.h>

#include "device/lines.h"
#include "pins/lp_cfg.h"
#include "support/captured_stream.h"
#include "tests/device/device_fixture.h"

namespace {

using sim::WireEvent;

class Mm2 : public device_test::DeviceTest {
protected:
    sim::Board& start(const std::string& board = "chip = mm2\n")
    {
        configure(board);
        support::CapturedStream captured_err(stderr);
        EXPECT_TRUE(progSetup(prog).has_value());
        captured_err.text();
        // The target runs its program: powered, MCLR released.
        set_line(prog, prog.wiring.mclr, 0);
        set_line(prog, prog.wiring.power, 1);
        flush_lines(prog);
        board_ = sim::active_board(prog.lines.backend());
        board_->record_wire();
        prog.verbose() = 0;
        return *board_;
    }
    // The data line's level at each rising clock edge since recording began.
    std::vector<int> data_at_pulses() const
    {
        std::vector<int> levels;
        const auto& h = board_->line_history();
        for (std::size_t i = 1; i < h.size(); ++i)
            if (h[i].lines.clock && !h[i - 1].lines.clock)
                levels.push_back(h[i].lines.data_out);
        return levels;
    }
    std::vector<std::pair<WireEvent::Kind, int>> frames() const
    {
        std::vector<std::pair<WireEvent::Kind, int>> got;
        for (const WireEvent& e : board_->wire_log())
            got.emplace_back(e.kind, e.value);
        return got;
    }
    sim::Board* board_ = nullptr;
};

TEST_F(Mm2, FrameLevelsCellByCell)
{
    struct Row {
        int val;
        std::vector<int> cells;
    };
    const Row rows[] = {
        {0x41, {0, 1, 0, 1, 1, 1, 1, 1, 0, 1}},
        {0x141, {0, 1, 0, 1, 1, 1, 1, 1, 0, 1}},
        {0x00, {0, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {0xFF, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    };
    for (const Row& r : rows) {
        sim::Board& board = start("chip = none\n");
        board.record_lines();
        TxDataMM2(prog, r.val, 3);
        std::vector<int> levels = data_at_pulses();
        ASSERT_EQ(levels.size(), 121u + 10 * 4 + 7) << r.val;
        for (int k = 0; k < 10; ++k)
            for (int p = 0; p < 4; ++p)
                EXPECT_EQ(levels[121 + 4 * k + p], r.cells[k]) << r.val << " cell " << k;
        EXPECT_TRUE(close_io(prog.lines).has_value());
    }
}

TEST_F(Mm2, TraceAtVerbosityOne)
{
    start("chip = none\n");
    prog.verbose() = 1;
    support::CapturedStream captured_out(stdout);
    TxDataMM2(prog, 0x41, 0);
    EXPECT_EQ(captured_out.text(), "send val=41 (17d)  0  1  0  1  1  1  1  1  0  1 \n");
}

TEST_F(Mm2, DelayZeroMakesEveryCellOnePulse)
{
    sim::Board& board = start("chip = none\n");
    board.record_lines();
    TxDataMM2(prog, 0x41, 0);
    EXPECT_EQ(data_at_pulses().size(), 121u + 10 + 1);
}

TEST_F(Mm2, TheTargetTakesEveryFrameAndSendsItBack)
{
    start();
    TxDataMM2(prog, 0x41, 396);
    TxDataMM2(prog, 0x42, 396);
    int first = RecvDataMM2(prog, 396);
    int second = RecvDataMM2(prog, 396);
    EXPECT_EQ(first, 0x41);
    EXPECT_EQ(second, 0x42);
    using K = WireEvent::Kind;
    EXPECT_EQ(frames(),
              (std::vector<std::pair<K, int>>{
                  {K::mm2_received, 0x41}, {K::mm2_received, 0x42}, {K::mm2_sent, 0x41}, {K::mm2_sent, 0x42}}));
}

TEST_F(Mm2, ReceiverSamplesEveryCell)
{
    start();
    TxDataMM2(prog, 0x41, 396);
    prog.verbose() = 3;
    support::CapturedStream captured_out(stdout);
    support::CapturedStream captured_err(stderr);
    int byte = RecvDataMM2(prog, 396);
    captured_err.text();
    std::string out = captured_out.text();
    EXPECT_EQ(byte, 0x41);
    EXPECT_NE(out.find("R1R0R1R0R0R0R0R0R1R0"), std::string::npos) << out.substr(0, 200);
}

TEST_F(Mm2, NoStartBitReadsZero)
{
    start("chip = none\n");
    EXPECT_EQ(RecvDataMM2(prog, 396), 0);
}

}  // namespace
