// The fake FT232R as the FTDI backend opens it: a byte a microsecond of board
// time, each read back with the pins as they were before it.
#include "sim/fake_ft232r.h"

#include <gtest/gtest.h>

#include "host/port.h"
#include "port/ftdi_backend.h"

namespace {

constexpr int power = 40, clock = 42, data = 44, data_f = 43;  // D0, D2, D4 out; D3 in
constexpr std::uint8_t unused_inputs = 0xE2;                   // D1, D5-D7: pulled up

sim::BoardConfig board_config()
{
    sim::BoardConfig config;
    config.chip = sim::ChipKind::none;
    config.wiring.power = {sim::Wire::Kind::pin, power};
    config.wiring.clock = {sim::Wire::Kind::pin, clock};
    config.wiring.data = {sim::Wire::Kind::pin, data};
    config.wiring.data_f = {sim::Wire::Kind::pin, data_f};
    return config;
}

TEST(FakeFt232r, ClocksAByteAMicrosecondAndReadsThePinsBeforeEach)
{
    auto owned = std::make_unique<sim::FakeFt232r>(*sim::Board::open(board_config(), 0));
    sim::FakeFt232r& chip = *owned;
    host::OpenResult opened = host::open_ftdi(*host::read_ftdi_port("ftdi"), "ftdi-sim:board", 0x15, std::move(owned));
    ASSERT_NE(opened.backend, nullptr) << opened.refusal;
    host::Sequence sequence;
    sequence.drive(0x11);  // power and data (released, reads high)
    int high = sequence.sample();
    sequence.drive(0x01);  // data pulled low
    int low = sequence.sample();
    sim::BoardTime before = chip.board().now();
    host::Samples samples;
    opened.backend->run(sequence, samples, {}, 0);
    EXPECT_EQ(chip.board().now() - before, 3'000u) << "two states and the byte that samples the last";
    EXPECT_EQ(samples[static_cast<std::size_t>(high)], host::LineMask{0x11 | 0x08 | unused_inputs});
    EXPECT_EQ(samples[static_cast<std::size_t>(low)], host::LineMask{0x01 | unused_inputs});
    EXPECT_TRUE(chip.board().lines().power);
}

// An inverted supply pin (off when high) is latched high before the outputs are
// driven: the board never sees the supply on while the port opens.
TEST(FakeFt232r, OutputsStartFromTheLatchedRestLevels)
{
    sim::BoardConfig config = board_config();
    config.wiring.power = {sim::Wire::Kind::pin, power | 0x40};
    auto owned = std::make_unique<sim::FakeFt232r>(*sim::Board::open(config, 0));
    sim::FakeFt232r& chip = *owned;
    host::OpenResult opened =
        host::open_ftdi(*host::read_ftdi_port("ftdi"), "ftdi-sim:board", 0x15, std::move(owned), 0x01);
    ASSERT_NE(opened.backend, nullptr) << opened.refusal;
    EXPECT_FALSE(chip.board().lines().power);
}

// The board's supply, clock and data as the chip leaves them.
struct Driven {
    bool power, clock, data;
    bool operator==(const Driven&) const = default;
};

Driven driven(sim::FakeFt232r& chip)
{
    const sim::Lines& lines = chip.board().lines();
    return {lines.power, lines.clock, lines.data_out};
}

// The fake chip opened with every output driven low: the target off.
struct OffBoard {
    OffBoard()
    {
        auto owned = std::make_unique<sim::FakeFt232r>(*sim::Board::open(board_config(), 0));
        chip = owned.get();
        opened = host::open_ftdi(*host::read_ftdi_port("ftdi"), "ftdi-sim:board", 0x15, std::move(owned));
        opened.backend->drive(0x00, {.rewrite_all = true});
    }
    sim::FakeFt232r* chip;
    host::OpenResult opened;
};

// Back in serial mode the outputs idle high (TXD at its stop level, DTR# and RTS#
// inactive), and the inputs are pulled up: a board wired high-active is powered,
// clocked and its data high.
TEST(FakeFt232r, AResetToSerialModeRaisesEveryPin)
{
    OffBoard board;
    ASSERT_EQ(driven(*board.chip), (Driven{false, false, false}));
    board.chip->set_bitmode(0, host::ftdi::mode_reset);
    EXPECT_EQ(driven(*board.chip), (Driven{true, true, true}));
}

// A pin made an input is pulled up to VCCIO (200 kOhm): released, an output whose
// off level is low goes high.
TEST(FakeFt232r, APinMadeAnInputIsPulledUp)
{
    OffBoard board;
    board.chip->set_bitmode(0x14, host::ftdi::mode_sync_bitbang);
    EXPECT_EQ(driven(*board.chip), (Driven{true, false, false}));
}

}  // namespace
