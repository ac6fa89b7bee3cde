// Opening a connection: the reset into programming mode, the self-test and the
// chip detection, against simulated boards.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "device/i2c_master.h"
#include "device/pic_commands.h"
#include "device/pic_frames.h"
#include "device/self_test.h"
#include "sim/pic14.h"
#include "support/captured_stream.h"
#include "tests/device/device_fixture.h"

namespace {

using device_test::DeviceTest;
using sim::Board;
using Change = sim::Board::LineChange;

// power, mclr, clock, data (the wire), data_out, clock_f, data_f
sim::Lines lines(bool power, bool mclr, bool clock, bool data) { return {power, mclr, clock, data, data, clock, data}; }

constexpr sim::BoardTime us = 1000, ms = 1000 * us;

TEST_F(DeviceTest, PowerAndResetOnAPicBoard)
{
    Board& board = open("chip = 16f84\n");
    board.record_lines();
    power_and_reset(prog);
    // Each port access is 1 us; the waits are 200 ms, 2 s, 50 ms and, once MCLR is
    // up, the 100 us that clock and data stay low. A flush after a refresh also
    // writes the status register's shadow (0) back, one access more.
    std::vector<Change> want = {
        {0, lines(0, 0, 0, 0)},
        {1 * us, lines(0, 0, 1, 0)},
        {200 * ms + 3 * us, lines(1, 0, 0, 0)},
        {2250 * ms + 8 * us, lines(1, 1, 0, 0)},
    };
    EXPECT_EQ(board.line_history(), want);
    EXPECT_EQ(board.now(), 2250 * ms + 110 * us);
}

// The 100 us hold covers a board whose Vpp switch takes 8 us (and the chip's 5 us
// after it); a switch slower than the hold leaves the chip out of programming mode.
TEST_F(DeviceTest, TheHoldAfterMclrCoversTheVppRise)
{
    struct Row {
        int rise_us;
        bool programmed;
    };
    for (const Row& r : {Row{0, true}, Row{8, true}, Row{200, false}}) {
        open("chip = 16f84\nvpp_rise_us = " + std::to_string(r.rise_us) + "\n");
        power_and_reset(prog);
        genericWrite(prog, pic_cmd::load_program, 0x0357);
        xPipeBits(prog, pic_cmd::begin_programming, pic_cmd::bits);
        host::usleep(prog.lines, 15000);
        auto* pic = dynamic_cast<sim::Pic14*>(sim::active_board(prog.lines.backend())->chip());
        EXPECT_EQ(pic->stored_word(0), r.programmed ? 0x0357 : 0x3FFF) << r.rise_us << " us";
        EXPECT_TRUE(close_io(prog.lines).has_value());
    }
}

TEST_F(DeviceTest, PowerAndResetKeepsAnEepromOffItsPowerLineWhenAsked)
{
    struct Row {
        const char* cfg_extra;
        bool powered;
        const char* messages;
    };
    const Row rows[] = {
        {"no_power_C4C8 = 1\n", false, "BR875: Vpp=0\nCharging capacitor (2 sec.)...\n"},
        {"", true, "Charging capacitor (2 sec.)...\n"},
    };
    for (const Row& r : rows) {
        Board& board = open("chip = 24c16\n", device_test::parallel_cfg + r.cfg_extra);
        board.record_lines();
        prog.chiptype = static_cast<std::int16_t>(chip_row(2416));
        prog.device_verbose = 1;
        support::CapturedStream captured_err(stderr);
        power_and_reset(prog);
        EXPECT_EQ(captured_err.text(), r.messages) << r.cfg_extra;
        bool power = false, mclr = false;
        for (const Change& c : board.line_history()) {
            power |= c.lines.power;
            mclr |= c.lines.mclr;
        }
        EXPECT_EQ(power, r.powered) << r.cfg_extra;
        EXPECT_EQ(mclr, r.powered) << r.cfg_extra;
        EXPECT_TRUE(close_io(prog.lines).has_value());
    }
}

TEST_F(DeviceTest, ShutdownLeavesEveryLineLow)
{
    Board& board = open("chip = 16f84\n");
    power_and_reset(prog);
    support::CapturedStream captured_err(stderr);
    EXPECT_TRUE(close_connection(prog).has_value());
    EXPECT_EQ(captured_err.text(), "");
    EXPECT_EQ(sim::active_board(prog.lines.backend()), nullptr);
    (void)board;
}

// testHW on boards that are wired as the board file says, behind one lp_cfg.
struct SelfTestCase {
    const char* name;
    std::string lp_cfg;
    const char* board;
    std::string messages;
};

void PrintTo(const SelfTestCase& c, std::ostream* os) { *os << c.name; }

class SelfTest : public DeviceTest, public testing::WithParamInterface<SelfTestCase> {};

TEST_P(SelfTest, Diagnoses)
{
    const SelfTestCase& c = GetParam();
    open(c.board, c.lp_cfg);
    support::CapturedStream captured_err(stderr);
    EXPECT_EQ(testHW(prog), c.messages.empty() ? self_test_passed : self_test_loopback_failed);
    EXPECT_EQ(captured_err.text(), c.messages);
}

const std::string no_clock_sense =
    "port = sim:board\nbase = 0x378\npower = d0\nmclr = d1\nclock = d2\ndata = d3\ndata_f = ~busy\n";
const std::string bad = "Bad test results!\n  [data, clock]->[data_f, clock_f]:";

const SelfTestCase self_tests[] = {
    {"correct_board", device_test::parallel_cfg, "chip = 16f84\n", ""},
    {"no_clock_sense", no_clock_sense, "chip = 16f84\n", ""},
    {"data_sense_inverted_no_clock_sense", no_clock_sense, "data_f = busy\n",
     bad + " 00->10 01->11 10->00 11->01\n(clock_f simulated since I don't actually have it)\ndata_f inverted?\n"},
    {"clock_and_data_crossed", device_test::parallel_cfg, "clock = d3\ndata = d2\n",
     bad + " 00->00 01->10 10->01 11->11\nclock and data reversed?\n"
           " (could be either the clock & data lines, or the sense lines)\n"},
    {"data_sense_stuck_low", device_test::parallel_cfg, "data_f = 0\n",
     bad + " 00->00 01->01 10->00 11->01\ndata_f stuck low?\n"},
    {"data_sense_stuck_high", device_test::parallel_cfg, "data_f = 1\n",
     bad + " 00->10 01->11 10->10 11->11\ndata_f stuck high?\n"},
    {"clock_sense_stuck_low", device_test::parallel_cfg, "clock_f = 0\n",
     bad + " 00->00 01->00 10->10 11->10\nclock_f stuck low?\n"},
    {"clock_sense_stuck_high", device_test::parallel_cfg, "clock_f = 1\n",
     bad + " 00->01 01->01 10->11 11->11\nclock_f stuck high?\n"},
    {"clock_sense_inverted", device_test::parallel_cfg, "clock_f = !ack\n",
     bad + " 00->01 01->00 10->11 11->10\nclock_f inverted?\n"},
};

INSTANTIATE_TEST_SUITE_P(Boards, SelfTest, testing::ValuesIn(self_tests),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceTest, SelfTestShowsItsMarksUnderVerbosity)
{
    open("chip = 16f84\n");
    prog.device_verbose = 1;
    support::CapturedStream captured_err(stderr);
    EXPECT_EQ(testHW(prog), 0);
    EXPECT_EQ(captured_err.text(), "Charging capacitor (2 sec.)...\n[testing loopback     ]\n");
}

// The failure has said why: it ends the run with status 1 and nothing more.
TEST_F(DeviceTest, MissingPinFailsTheConnection)
{
    configure("chip = 16f84\n", no_clock_sense.substr(0, no_clock_sense.find("data_f")));
    support::CapturedStream captured_err(stderr);
    host::Status up = progSetup(prog);
    EXPECT_EQ(captured_err.text(),
              "Error: I need control over power, MCLR, clock, and data,\n"
              "       and I need to be able to read data back.\n\n"
              "Programmer is not responding, aborting.\n");
    ASSERT_FALSE(up.has_value());
    EXPECT_EQ(up.error(), (host::Failure{1, ""}));
}

// test_chip: what answers on the bus, and what was asked for.
struct ChipCase {
    const char* name;
    const char* board;
    int requested;  // -T, 0 for none
    const char* messages;
    int result;  // the -T number of the row settled on
};

void PrintTo(const ChipCase& c, std::ostream* os) { *os << c.name; }

class TestChip : public DeviceTest, public testing::WithParamInterface<ChipCase> {};

TEST_P(TestChip, SettlesTheRow)
{
    const ChipCase& c = GetParam();
    configure(c.board);
    prog.chiptype = static_cast<std::int16_t>(chip_row(c.requested));
    support::CapturedStream captured_err(stderr);
    EXPECT_TRUE(progSetup(prog).has_value());
    EXPECT_EQ(captured_err.text(), c.messages);
    EXPECT_EQ(prog.chiptype, chip_row(c.result));
    EXPECT_EQ(prog.chip_p, &chips[chip_row(c.result)]);
}

const ChipCase chip_cases[] = {
    {"nothing_asked_24c16_answers", "chip = 24c16\n", 0, "\ndetected eeprom 24c16 \nusing 24c16 (3) chip\n", 2416},
    {"nothing_asked_24c08_answers", "chip = 24c08\n", 0, "\ndetected eeprom 24c08 \nusing 24c08 (4) chip\n", 2408},
    {"nothing_asked_24c65_answers", "chip = 24c65\n", 0, "\ndetected eeprom 24c65 \nusing 24c65 (5) chip\n", 2465},
    {"nothing_asked_nothing_answers", "chip = 16f84\n", 0, "\nno eeprom detected \nasuming 16x84 (1) chip\n", 1684},
    {"empty_socket", "chip = none\n", 0, "\nno eeprom detected \nasuming 16x84 (1) chip\n", 1684},
    {"pic_asked", "chip = 24c16\n", 1684, "\nusing 16x84 (1) chip\n", 1684},
    {"16x64_asked", "chip = 16x64\n", 1664, "\nusing 16x64 (2) chip\n", 1664},
    {"24c16_asked_24c08_answers", "chip = 24c08\n", 2416, "\ndetected eeprom 24c08 \nusing 24c16 (3) chip\n", 2416},
    {"24c65_asked_nothing_answers", "chip = 16f84\n", 2465, "\nno eeprom detected \nusing 24c65 (5) chip\n", 2465},
};

INSTANTIATE_TEST_SUITE_P(Rows, TestChip, testing::ValuesIn(chip_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The probe runs at the bus's own speed; lp_cfg's i2cdelay holds only after it.
// lp_cfg's delay holds for the detection too, so that a slow part is found.
TEST_F(DeviceTest, LpCfgsI2cDelayHoldsForTheDetectionAndAfter)
{
    open("chip = 24c16\n", device_test::parallel_cfg + "i2cdelay = 7\n").record_wire();
    support::CapturedStream captured_err(stderr);
    EXPECT_TRUE(progSetup(prog).has_value());
    captured_err.text();
    EXPECT_EQ(prog.i2cdelay, 7);
    const sim::WireLog& log = sim::active_board(prog.lines.backend())->wire_log();
    ASSERT_GE(log.size(), 2u);
    ASSERT_EQ(log[1].kind, sim::WireEvent::Kind::i2c_byte);
    // 28 steps from the START to the byte's acknowledge, each 7 us longer.
    EXPECT_GE(log[1].t - log[0].t, 28 * 7000u) << "the probe waited lp_cfg's delay";
}

TEST_F(DeviceTest, RequestedPicSendsNothingOnTheBus)
{
    Board& board = open("chip = 24c16\n");
    testHW(prog);
    board.record_wire();
    board.record_lines();
    support::CapturedStream captured_err(stderr);
    EXPECT_EQ(*test_chip(prog, 1), 1);
    captured_err.text();
    EXPECT_EQ(board.line_history().size(), 1u);
    EXPECT_TRUE(board.wire_log().empty());
}

TEST_F(DeviceTest, RequestedEepromOnAnUnpoweredBoardDropsPowerBeforeTheProbe)
{
    Board& board = open("chip = 24c16\n", device_test::parallel_cfg + "no_power_C4C8 = 1\n");
    board.record_wire();
    lpb_write(&prog.lines, prog.wiring.power, 1);
    lpb_flush(&prog.lines);
    ASSERT_TRUE(board.lines().power);
    support::CapturedStream captured_err(stderr);
    EXPECT_EQ(*test_chip(prog, 3), 3);
    captured_err.text();
    EXPECT_FALSE(board.lines().power);
    EXPECT_EQ(board.wire_log().front().kind, sim::WireEvent::Kind::i2c_start);
}

// The loopback and the probe clock a PIC in programming mode too: whatever it
// makes of them, its memory must stay as it was.
TEST_F(DeviceTest, OpeningLeavesAPicUntouched)
{
    configure("chip = 16f84\nimage = chip.img\n");
    support::CapturedStream captured_err(stderr);
    EXPECT_TRUE(progSetup(prog).has_value());
    power_and_reset(prog);
    EXPECT_TRUE(close_connection(prog).has_value());
    captured_err.text();
    std::ifstream image(dir.file("chip.img"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(image)), {});
    std::string erased;
    for (int i = 0; i < 1024 + 8; ++i)
        erased += "\xFF\x3F";
    erased += std::string(64, '\xFF');
    EXPECT_EQ(bytes, erased);
}

// A trace that cannot be written is returned once the target is down, with the
// port closed all the same.
TEST_F(DeviceTest, AnUnwrittenTraceIsReturnedWithThePortClosed)
{
    configure("chip = 16f84\ntrace = /dev/full\n");
    support::CapturedStream captured_err(stderr);
    ASSERT_TRUE(progSetup(prog).has_value());
    host::Status closed = close_connection(prog);
    captured_err.text();
    ASSERT_FALSE(closed);
    EXPECT_EQ(closed.error(), (host::Failure{2, "cannot write the trace /dev/full: No space left on device"}));
    EXPECT_FALSE(prog.lines.installed());
}

}  // namespace

namespace {

class SerialBoards : public DeviceTest, public testing::WithParamInterface<const char*> {};

// Supply and MCLR share TxD, data on DTR, clock on RTS, data read back on CTS.
TEST_P(SerialBoards, OpenAndTalkToAPic)
{
    configure("chip = 16f84\n", std::string("port = sim:board\nbase = 0x3F8\n") + GetParam() + "\n");
    support::CapturedStream captured_err(stderr);
    EXPECT_TRUE(progSetup(prog).has_value());
    EXPECT_EQ(captured_err.text(), "\nno eeprom detected \nasuming 16x84 (1) chip\n");
    power_and_reset(prog);
    genericWrite(prog, pic_cmd::load_program, 0x0357);
    xPipeBits(prog, pic_cmd::begin_programming, pic_cmd::bits);
    host::usleep(prog.lines, 15000);
    power_and_reset(prog);
    EXPECT_EQ(genericRead(prog, pic_cmd::read_program), 0x0357);
    EXPECT_TRUE(close_connection(prog).has_value());
}

INSTANTIATE_TEST_SUITE_P(Variants, SerialBoards, testing::Values("uniprogIV", "br875", "br870"));

}  // namespace
