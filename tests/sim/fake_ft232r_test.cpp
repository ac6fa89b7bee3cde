// The fake FT232R as the FTDI backend opens it: a byte a microsecond of board
// time, each read back with the pins as they were before it.
#include "sim/fake_ft232r.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/port.h"
#include "port/ftdi_backend.h"
#include "support/captured_stream.h"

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

// A byte is clocked out only while its sample has room in the read-back buffer
// (256 bytes); later ones wait in the buffer from the host (128), a write past
// that times out as libftdi's does, and what the host reads lets the chip go on.
TEST(FakeFt232r, StopsClockingWhileItsReadBackIsFullAndGoesOnOnceRead)
{
    sim::FakeFt232r chip(*sim::Board::open(board_config(), 0));
    chip.set_bitmode(0x15, host::ftdi::mode_sync_bitbang);
    chip.set_baudrate(62'500 / 4);
    std::vector<std::uint8_t> bytes(256, 0x00), got(256);
    ASSERT_EQ(chip.write(bytes.data(), 256 - 128), 128);
    ASSERT_EQ(chip.write(bytes.data(), 128), 128);
    sim::BoardTime full = chip.board().now();
    ASSERT_EQ(chip.write(bytes.data(), 128), 128);
    EXPECT_EQ(chip.board().now(), full) << "clocked with its read-back full";
    EXPECT_EQ(chip.write(bytes.data(), 1), -1);
    EXPECT_EQ(chip.error_string(), "usb bulk write failed");
    EXPECT_EQ(chip.read(got.data(), 50), 50);
    EXPECT_EQ(chip.board().now() - full, 50'000u);
    EXPECT_EQ(chip.read(got.data(), 256), 256);
    EXPECT_EQ(chip.read(got.data(), 256), 78);
    EXPECT_EQ(chip.board().now() - full, 128'000u);
    EXPECT_EQ(chip.most_unread(), 384u);
}

struct ClockCase {
    const char* name;
    sim::FakeClock clock;
    sim::BoardTime byte_ns;  // after open; 0: refused
    std::vector<std::string> said;
};

void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }

class FakeFt232rClock : public testing::TestWithParam<ClockCase> {};

// The byte clock is timed at open on the chip's own clock: an FT232R's is
// taken as it is; one twice as fast is run at a lower rate; one whose clock the
// rate does not set is refused, with what was measured.
TEST_P(FakeFt232rClock, IsTimedAtOpen)
{
    const ClockCase& c = GetParam();
    auto owned = std::make_unique<sim::FakeFt232r>(*sim::Board::open(board_config(), 0), std::nullopt, c.clock);
    sim::FakeFt232r& chip = *owned;
    support::CapturedStream err(stderr);
    host::OpenResult opened = host::open_ftdi(*host::read_ftdi_port("ftdi"), "ftdi-sim:board", 0x15, std::move(owned));
    std::string said = opened.refusal + err.text();
    if (c.byte_ns) {
        ASSERT_NE(opened.backend, nullptr) << opened.refusal;
        EXPECT_EQ(chip.byte_ns(), c.byte_ns);
    } else {
        EXPECT_EQ(opened.backend, nullptr);
    }
    for (const std::string& part : c.said)
        EXPECT_NE(said.find(part), std::string::npos) << said << "\nlacks: " << part;
    if (c.said.empty()) {
        EXPECT_EQ(said, "");
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Chips, FakeFt232rClock,
    testing::Values(
        ClockCase{"ft232r", {}, 1'000, {}},
        ClockCase{"twice_as_fast", {.per_baud = 32}, 1'143,
                  {"clocks a byte every 1143 ns at most at 27343 baud", "faster at first (500 ns a byte at 62500 baud)",
                   "rate was lowered"}},
        ClockCase{"fast_whatever_the_rate", {.fixed_byte_ns = 250}, 0,
                  {"faster than the 1000 ns a byte", "250 ns a byte at 62500 baud, 250 ns a byte at 13671 baud",
                   "use an adapter with an FT232R"}}),
    [](const testing::TestParamInfo<ClockCase>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
