// The pass-through link against the simulated loader and its 24C16.
#include "eeprom/pass_through.h"

#include <gtest/gtest.h>

#include <regex>

#include "device/lines.h"
#include "device/programmer.h"
#include "eeprom/eeprom24.h"
#include "pins/lp_cfg.h"
#include "sim/pass_through_chip.h"
#include "support/captured_stream.h"
#include "tests/device/device_fixture.h"

namespace {

// Opens a connection to a simulated PIC with the loader, or to another board a test names, and
// lets tests call the link's functions one by one. start() must come first, since board_ is null
// until then.
class PassThrough : public device_test::DeviceTest {
protected:
    sim::Board& start(const std::string& board = "chip = passthrough\n")
    {
        configure(board);
        support::CapturedStream captured_err(stderr);
        EXPECT_TRUE(progSetup(prog).has_value());
        captured_err.text();
        prog.EEWrThru = 1;
        board_ = sim::active_board(prog.lines.backend());
        return *board_;
    }
    // Only for the passthrough board; tests that start a plain 16f84 must not call it.
    sim::PassThroughChip& chip() { return *dynamic_cast<sim::PassThroughChip*>(board_->chip()); }

    // The host's data level at each rising clock edge since `from` in the history.
    std::vector<bool> data_at_pulses(std::size_t from) const
    {
        // Takes an entry as a pulse when the clock is high and was low in the entry before, so the
        // size of the result is also the number of pulses. `from` is raised to at least 1 because
        // entry 0 has none before it.
        std::vector<bool> levels;
        const auto& h = board_->line_history();
        for (std::size_t i = std::max<std::size_t>(from, 1); i < h.size(); ++i)
            if (h[i].lines.clock && !h[i - 1].lines.clock)
                levels.push_back(h[i].lines.data_out);
        return levels;
    }
    sim::Board* board_ = nullptr;
};

// A burst gives the pulses it is asked for; the older form, one more than its count.
TEST_F(PassThrough, BurstsGiveTheirPulses)
{
    sim::Board& board = start();
    for (int pulses : {0, 1, 41, 96}) {
        // Starts the history afresh for each burst, so the count from 0 covers that burst alone.
        board.record_lines();
        clock_burst(prog, pulses, "--");
        EXPECT_EQ(data_at_pulses(0).size(), static_cast<std::size_t>(pulses));
    }
    for (int clks : {0, 40}) {
        board.record_lines();
        ClockPulses(prog, clks, "--");
        EXPECT_EQ(data_at_pulses(0).size(), static_cast<std::size_t>(clks + 1));
    }
}

TEST_F(PassThrough, ByteOutBitsLeastSignificantFirstThenTheEndFlag)
{
    sim::Board& board = start();
    // Puts the data line at a known level before recording, so this change is not part of the
    // history.
    set_line(prog, prog.wiring.data, 1);
    flush_lines(prog);
    board.record_lines();
    SendData(prog, 0xA5, 1, 28);
    clock_burst(prog, 1, "");  // one more pulse shows the end flag
    std::vector<bool> levels = data_at_pulses(0);
    // Eight bursts of 28 + 1 pulses, then 25 pulses that carry bit 7, then the one added above:
    // 232 + 25 + 1 = 258. The first burst comes before bit 0 is on the line.
    ASSERT_EQ(levels.size(), 8u * 29 + 25 + 1);
    const bool bits[8] = {1, 0, 1, 0, 0, 1, 0, 1};
    for (int k = 0; k < 8; ++k) {
        // Bit k is on the line during the burst after the one it follows.
        std::size_t first = static_cast<std::size_t>((k + 1) * 29);
        // Bit 0 covers pulses 29 to 57. Bit 7 starts at 232 and has only 25 pulses, up to 256,
        // which leaves pulse 257 for the end flag.
        std::size_t last = k < 7 ? first + 28 : first + 24;
        for (std::size_t p = first; p <= last; ++p)
            ASSERT_EQ(levels[p], bits[k]) << "bit " << k << " pulse " << p;
    }
    EXPECT_FALSE(levels.back()) << "end flag 0: more bytes follow";
}

TEST_F(PassThrough, AddressFrameSendsControlAndAddressBytes)
{
    start();
    prog.verbose() = 2;
    support::CapturedStream captured_err(stderr);
    // Address bits 8 to 10 travel in the control byte: 0x5F3 has 5 there, so 0xA0 | (5 << 1) =
    // 0xAA is sent, then the low byte 0xF3.
    ThruSendaddr(prog, 0xA0, 0x5F3);
    std::string err = captured_err.text();
    EXPECT_NE(err.find("wait ACK: clock_cnt=1\n"), std::string::npos) << err;
    EXPECT_NE(err.find("sent 0xaa, clock_cnt=1\n"), std::string::npos) << err;
    EXPECT_NE(err.find("sent 0xf3, clock_cnt=1\n"), std::string::npos) << err;
}

TEST_F(PassThrough, ChunksEndWithTheEndFlagAndLandInThe24c16)
{
    start();
    std::uint8_t bytes[17];
    for (int i = 0; i < 17; ++i)
        bytes[i] = static_cast<std::uint8_t>(0x30 + i);
    prog.verbose() = 2;
    support::CapturedStream captured_err(stderr);
    programEEWrThru(prog, 0x100, 17, bytes);  // a 16-byte chunk and a 1-byte chunk
    std::string err = captured_err.text();
    int more = 0, last = 0;
    // The character after the pulse count tells the two kinds apart: a space when more bytes
    // follow, a colon on the last of a chunk. Address bytes are traced with a comma after the
    // value, so they do not match.
    std::regex byte_line("sent 0x[0-9a-f]+ clock_cnt=[0-9]+ ([ :])");
    for (std::sregex_iterator m(err.begin(), err.end(), byte_line), end; m != end; ++m)
        ((*m)[1] == ":" ? last : more) += 1;
    // Of 17 bytes, 15 are followed by another in their chunk; the 16th and the 17th each end one.
    EXPECT_EQ(more, 15);
    EXPECT_EQ(last, 2);
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(chip().eeprom().byte_at(0x100 + i), bytes[i]);
    EXPECT_EQ(prog.prog_w, 17);
}

TEST_F(PassThrough, ReadStopsAtTheEndOfThe24c16)
{
    start();
    // The filler 0xAA differs from the 0xFF of an erased cell, so it shows which entries were
    // written.
    std::vector<std::uint8_t> data(3000, 0xAA);
    ReadThru(prog, 0, data.data(), 3000);
    EXPECT_EQ(data[2047], 0xFF);
    EXPECT_EQ(data[2048], 0xAA) << "only 2048 bytes are read";
}

TEST_F(PassThrough, NoLoaderNoHandshake)
{
    start("chip = 16f84\n");
    ThruPower(prog);
    // The count at which GetAck gives up; a loader that is ready answers at pulse 1.
    EXPECT_EQ(GetAck(prog, 0), 32767);
}

TEST_F(PassThrough, ALoaderThatNeverAnswersEndsTheTransfer)
{
    start("chip = 16f84\n");
    std::uint8_t byte = 1;
    support::CapturedStream captured_err(stderr);
    // The exception leaves the transfer at the first missing handshake, so the caller cannot take
    // it for finished.
    EXPECT_THROW(programEEWrThru(prog, 0, 1, &byte), LoaderSilent);
    EXPECT_NE(captured_err.text().find("the loader in the PIC does not answer: no handshake within 32767 clock pulses"),
              std::string::npos);
}

TEST_F(PassThrough, TracesOfOneByte)
{
    start();
    const std::uint8_t byte = 0x5A;
    prog.verbose() = 1;
    support::CapturedStream quiet_trace(stderr);
    programEEWrThru(prog, 0x10, 1, &byte);
    // At level 1 a chunk of one byte leaves just its end mark and a newline.
    EXPECT_EQ(quiet_trace.text(), ":\n");

    prog.verbose() = 3;
    support::CapturedStream full_trace(stderr);
    programEEWrThru(prog, 0x11, 1, &byte);
    std::string err = full_trace.text();
    // rfind with position 0 matches only at the beginning, so this checks that the trace starts
    // with the bytes to be written.
    EXPECT_EQ(err.rfind("[wr:  0011 5a\n", 0), 0u) << err.substr(0, 80);
    EXPECT_NE(err.find("W0{"), std::string::npos);
    EXPECT_NE(err.find("}\nW0"), std::string::npos);
    EXPECT_NE(err.find("END=1--{"), std::string::npos) << err;
    EXPECT_NE(err.find("sent 0x5a clock_cnt="), std::string::npos);
    EXPECT_NE(err.find("(0)\n"), std::string::npos) << "a handshake answered at its first pulse";
}

// The loader follows the pulse counts; a host that breaks them is not guessed at.
TEST_F(PassThrough, AWrongPulseCountHangsTheLoader)
{
    start();
    ThruPower(prog);
    // Shows the loader alive and in step first, so that the later silence is due to the extra
    // pulse.
    ASSERT_EQ(GetAck(prog, 0), 1);
    set_line(prog, prog.wiring.data, 1);
    flush_lines(prog);
    clock_burst(prog, thru_pulses::before_control + 1, "--");  // 10 pulses where 9 belong
    SendData(prog, 0xA0, 1, thru_pulses::bit_clocks);
    clock_burst(prog, thru_pulses::after_byte, "--");
    set_line(prog, prog.wiring.data, 1);
    flush_lines(prog);
    EXPECT_EQ(GetAck(prog, 0), 32767);
    // Separates a loader that lost step from one that was never there, as GetAck returns 32767 for
    // both.
    EXPECT_TRUE(chip().loader().hung());
}

TEST_F(PassThrough, AMissingEndFlagWritesNothing)
{
    start();
    ThruSendaddr(prog, 0xA0, 0x40);
    clock_burst(prog, thru_pulses::before_byte, "--");
    SendData(prog, 0x12, 1, thru_pulses::bit_clocks);  // the last byte, sent as if more followed
    clock_burst(prog, thru_pulses::after_byte, "--");
    set_line(prog, prog.wiring.data, 1);
    flush_lines(prog);
    GetAck(prog, 0);
    std::uint8_t back = 0;
    // Checks the cell through the link as well as directly in the simulated EEPROM; 0xFF is the
    // erased value, so 0x12 was not stored.
    ReadThru(prog, 0x40, &back, 1);
    EXPECT_EQ(back, 0xFF);
    EXPECT_EQ(chip().eeprom().byte_at(0x40), 0xFF);
}

}  // namespace
