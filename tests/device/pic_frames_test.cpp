// PIC frames as the simulated chip received them.
#include "device/pic_frames.h"

#include <gtest/gtest.h>

#include "device/chip_table.h"
#include "device/connection.h"
#include "device/pic_commands.h"
#include "device/pic_driver.h"
#include "support/board_wirings.h"
#include "support/captured_stream.h"
#include "support/vcd_reader.h"
#include "tests/device/device_fixture.h"

namespace {

using device_test::DeviceTest;
using sim::WireEvent;
using Kind = WireEvent::Kind;
using Events = std::vector<std::pair<Kind, std::uint16_t>>;

// Checks single PIC frames, below the level of whole programming passes: the commands and words
// the simulated chip heard, the words read back, the trace text, and what follows when a frame
// fails. HostPicFrames opens a board, powers and resets the chip and only then starts the wire
// record, so that a test begins with an empty log and the counter at 0. A second suite sends one
// fixed sequence over each board wiring and requires that the chip reports no timing event.
Events events(const sim::Board& board)
{
    Events got;
    for (const WireEvent& e : board.wire_log())
        got.emplace_back(e.kind, e.value);
    return got;
}

class HostPicFrames : public DeviceTest {
protected:
    sim::Board& ready(const std::string& board_text = "chip = 16f84\n")
    {
        sim::Board& board = open(board_text);
        power_and_reset(prog);
        board.record_wire();
        return board;
    }
    // Programs the cell under the counter but does not step on, so callers increment themselves.
    // Without the 15 ms wait the next frame would reach the chip while the cell is still being
    // programmed.
    void program(std::uint16_t word)
    {
        genericWrite(prog, pic_cmd::load_program, word);
        xPipeBits(prog, pic_cmd::begin_programming, pic_cmd::bits);
        host::usleep(prog.lines, 15000);
    }
};

TEST_F(HostPicFrames, WritesCutTheWordTo14Bits)
{
    sim::Board& board = ready();
    genericWrite(prog, pic_cmd::load_program, 0x3FFF);
    genericWrite(prog, pic_cmd::load_program, 0x4001);
    genericWrite(prog, pic_cmd::load_configuration, 0x3FFF);
    EXPECT_EQ(events(board), (Events{{Kind::pic_command, 2},
                                     {Kind::pic_load, 0x3FFF},
                                     {Kind::pic_command, 2},
                                     {Kind::pic_load, 0x0001},
                                     {Kind::pic_command, 0},
                                     {Kind::pic_load, 0x3FFF}}));
}

TEST_F(HostPicFrames, ReadsKnownWords)
{
    ready();
    const std::uint16_t words[] = {0x0000, 0x3FFF, 0x1234, 0x2AAA, 0x0001};
    for (std::uint16_t w : words) {
        program(w);
        incrementAddress(prog);
    }
    // The five increments left the counter at 5; the reset brings it back to 0, so that the words
    // are read in the order written.
    power_and_reset(prog);
    for (std::uint16_t w : words) {
        EXPECT_EQ(genericRead(prog, pic_cmd::read_program), w);
        incrementAddress(prog);
    }
}

TEST_F(HostPicFrames, ReadFrameOnTheWire)
{
    ready();
    program(0x1234);
    // Only the read command is sent here, so that the 16 data bits can be seen raw. The ones in
    // 0x7FFE leave the line to the chip for bits 1 to 14, and the word arrives one place up:
    // 0x1234 becomes 0x2468.
    xPipeBits(prog, pic_cmd::read_program, pic_cmd::bits);
    // Start and stop samples are the host's own 0; the chip drives bits 1 to 14.
    EXPECT_EQ(pipeBits(prog, 0x7FFE, 16), 0x1234 << 1);
}

TEST_F(HostPicFrames, EmptyFrameLeavesDataReleased)
{
    sim::Board& board = ready();
    EXPECT_EQ(pipeBits(prog, 0x55, 0), 0);
    EXPECT_TRUE(board.lines().data_out);
    EXPECT_FALSE(board.lines().clock);
}

TEST_F(HostPicFrames, PerBitTrace)
{
    ready();
    prog.device_verbose = 2;
    support::CapturedStream captured_err(stderr);
    incrementAddress(prog);
    // Command 6 is 000110 in six bits and goes out lowest bit first, hence 0 1 1 0 0 0.
    EXPECT_EQ(captured_err.text(),
              ". bit  0: send 0 get 0\n. bit  1: send 1 get 1\n. bit  2: send 1 get 1\n"
              ". bit  3: send 0 get 0\n. bit  4: send 0 get 0\n. bit  5: send 0 get 0\n");
}

// The run's failure is returned: said once, the target down, and from then on
// the driver touches nothing (a programming pass stops at the first cell).
TEST_F(HostPicFrames, EchoFailurePowersDownAndStopsTheDriver)
{
    ready("chip = 16f84\ndata_f = 0\ntrace = lines.vcd\n");
    prog.chiptype = static_cast<std::int16_t>(chip_row(1684));
    prog.chip_p = &prog.selected_chip();
    support::CapturedStream captured_err(stderr);
    const std::uint16_t words[] = {0x0001, 0x0002, 0x0003};
    // The first frame, read command 4, comes back as 0 and ends the pass before a cell is
    // programmed. The result is still 0, so a caller must look at prog.failed() to tell this from
    // success.
    EXPECT_EQ(programProg(prog, 0, 3, words), 0);
    EXPECT_EQ(captured_err.text(), "ERROR: sent 6 bits: 4 (04), got 0 (00)\nResetting & powering down.\n");
    ASSERT_TRUE(prog.failed());
    EXPECT_EQ(prog.failure.error(), (host::Failure{2, ""}));
    EXPECT_EQ(prog.prog_w, 0);
    EXPECT_FALSE(prog.lines.installed()) << "the connection closed with the target down";
    support::CapturedStream after(stderr);
    EXPECT_EQ(genericRead(prog, pic_cmd::read_program), 0);
    power_and_reset(prog);
    EXPECT_EQ(after.text(), "") << "nothing more is said";
    auto changes = support::read_vcd(dir.file("lines.vcd"));
    for (const char* line : {"power", "mclr", "clock", "data_out"})
        EXPECT_EQ(support::levels(changes, line).back(), 0) << line;
}

// The driver's frames keep the wire's minimum times on every board the
// programs run on: the chip reports no edge that broke one.
class PicFramesOnEveryWiring : public DeviceTest, public testing::WithParamInterface<support::BoardWiring> {};

TEST_P(PicFramesOnEveryWiring, KeepTheWiresMinimumTimes)
{
    configure("chip = 16f84\n", GetParam().lp_cfg);
    ASSERT_TRUE(open_io(prog.lines, prog.wiring).has_value());
    sim::Board* found = any_board();
    ASSERT_NE(found, nullptr);
    sim::Board& board = *found;
    power_and_reset(prog);
    board.record_wire();
    genericWrite(prog, pic_cmd::load_program, 0x1234);
    xPipeBits(prog, pic_cmd::begin_programming, pic_cmd::bits);
    host::usleep(prog.lines, 15000);
    EXPECT_EQ(genericRead(prog, pic_cmd::read_program), 0x1234);
    // The data word is only loaded, with no Begin Programming after it, so the cell still reads
    // 0xFF.
    genericWrite(prog, pic_cmd::load_data, 0x5A);
    EXPECT_EQ(genericRead(prog, pic_cmd::read_data) & 0xFF, 0xFF);
    // The word is asked for before the step and taken after it, and must still be that of the
    // first address.
    PendingWord later = genericReadLater(prog, pic_cmd::read_program);
    incrementAddress(prog);
    EXPECT_EQ(word_of(prog, later), 0x1234);
    settle_frames(prog);
    int commands = 0;
    for (const WireEvent& e : board.wire_log()) {
        EXPECT_NE(e.kind, Kind::pic_timing) << "at " << e.t << " ns: " << e.value;
        commands += e.kind == Kind::pic_command;
    }
    // Two loads, one Begin Programming, three reads and one increment make 7.
    EXPECT_EQ(commands, 7) << "the chip heard every command";
    EXPECT_FALSE(prog.failed());
}

INSTANTIATE_TEST_SUITE_P(Wirings, PicFramesOnEveryWiring, testing::ValuesIn(support::board_wirings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
