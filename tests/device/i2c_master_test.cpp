// The I2C master's transactions as the simulated 24Cxx received them.
#include "device/i2c_master.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/board_wirings.h"
#include "support/captured_stream.h"
#include "tests/device/device_fixture.h"

namespace {

using device_test::DeviceTest;
using sim::WireEvent;
using Kind = WireEvent::Kind;

// A compact form of the log: "S" start, "P" stop, "a2+" a byte acknowledged by
// the chip, "=55+" a byte read and acknowledged by the master.
std::string transcript(const sim::Board& board)
{
    std::string out;
    char text[16];
    for (const WireEvent& e : board.wire_log()) {
        switch (e.kind) {
        case Kind::i2c_start: out += "S "; break;
        case Kind::i2c_stop: out += "P "; break;
        case Kind::i2c_byte:
            std::snprintf(text, sizeof text, "%02x%c ", e.value, e.ack ? '+' : '-');
            out += text;
            break;
        case Kind::i2c_read:
            std::snprintf(text, sizeof text, "=%02x%c ", e.value, e.ack ? '+' : '-');
            out += text;
            break;
        default: out += "? "; break;
        }
    }
    return out;
}

class I2c : public DeviceTest {
protected:
    // `chip` in the socket, the connection on the row of -T `number`.
    sim::Board& ready(const char* chip, int number)
    {
        sim::Board& board = open(std::string("chip = ") + chip + "\n");
        prog.chiptype = static_cast<std::int16_t>(chip_row(number));
        power_and_reset(prog);
        i2c_stop(prog);
        board.record_wire();
        return board;
    }
};

TEST_F(I2c, SequentialReadOfTwoBytes)
{
    sim::Board& board = ready("24c16", 2416);
    std::uint8_t page[2] = {0x5A, 0xA5};
    i2c_pagewrite(prog, 0x123, page, 2);
    board.wait_ms(5);
    board.record_wire();
    std::uint8_t got[2] = {};
    i2c_seqread(prog, 0x123, got, 2);
    EXPECT_EQ(got[0], 0x5A);
    EXPECT_EQ(got[1], 0xA5);
    EXPECT_EQ(transcript(board), "S a2+ 23+ S a3+ =5a+ =a5- P ");
}

// On a port that gathers (an FTDI chip), a long read is held a piece at a time,
// and so is a page: what is gathered stays within about one USB transfer,
// however long the transfer, and the bytes come back as written.
TEST_F(I2c, ALongTransferOnAGatheringPortIsHeldAPieceAtATime)
{
    open_port("chip = 24c65\n", support::ftdi_lp_cfg + "loop = 0\n");
    prog.chiptype = static_cast<std::int16_t>(chip_row(2465));
    power_and_reset(prog);
    i2c_stop(prog);
    constexpr int page = 16, size = 1024;
    std::vector<std::uint8_t> want(size);
    for (int i = 0; i < size; ++i)
        want[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 7 + i / 256);
    for (int at = 0; at < size; at += page) {
        i2c_pagewrite(prog, static_cast<std::uint16_t>(at), want.data() + at, page);
        ASSERT_TRUE(i2c_wait_ready(prog, 10000));
    }
    std::vector<std::uint8_t> got(size);
    i2c_seqread(prog, 0, got.data(), size);
    EXPECT_EQ(got, want);
    // A piece of 8 bytes takes a few hundred steps; the whole kilobyte, 100,000.
    EXPECT_LE(prog.lines.gathered.sequence.steps().capacity(), 1024u);
}

TEST_F(I2c, SequentialReadOfOneByteEndsWithoutAcknowledge)
{
    sim::Board& board = ready("24c16", 2416);
    std::uint8_t got = 0;
    i2c_seqread(prog, 0x10, &got, 1);
    EXPECT_EQ(got, 0xFF);
    EXPECT_EQ(transcript(board), "S a0+ 10+ S a1+ =ff- P ");
}

TEST_F(I2c, AddressBytesPerChip)
{
    struct Row {
        const char* chip;
        int number;  // -T
        std::uint16_t adr;
        const char* wire;
    };
    const Row rows[] = {
        {"24c16", 2416, 0x7FF, "S ae+ ff+ "},
        {"24c08", 2408, 0x3FF, "S a6+ ff+ "},
        {"24c65", 2465, 0x1ABC, "S a0+ 1a+ bc+ "},
        {"24c16", 1684, 0x1FF, "S a0+ ff+ "},  // a PIC row: no block bits
    };
    for (const Row& r : rows) {
        sim::Board& board = ready(r.chip, r.number);
        i2c_start(prog);
        i2c_sendaddr(prog, r.adr);
        EXPECT_EQ(transcript(board), r.wire) << r.chip << " " << r.adr;
        EXPECT_TRUE(close_io(prog.lines).has_value());
    }
}

TEST_F(I2c, ByteWriteThenRandomRead)
{
    sim::Board& board = ready("24c08", 2408);
    i2c_write(prog, 0x2F0, 0x1C3);
    EXPECT_TRUE(i2c_wait_ready(prog, 0));
    EXPECT_EQ(i2c_read(prog, 0x2F0), 0xC3);
    (void)board;
}

// Each poll waits 10 us; the polling lasts at least the time it is given.
TEST_F(I2c, WaitackPollsForAsLongAsItIsGiven)
{
    struct Row {
        std::uint16_t t;
        bool ready;
        int starts;  // -1: until the chip answers
    };
    for (Row r : {Row{5, false, 1}, Row{50, false, 5}, Row{10000, true, -1}, Row{0, true, -1}}) {
        sim::Board& board = ready("24c16", 2416);
        i2c_write(prog, 0x10, 0x55);  // starts a 5 ms write cycle
        board.record_wire();
        EXPECT_EQ(i2c_wait_ready(prog, r.t), r.ready) << r.t;
        int starts = 0;
        for (const WireEvent& e : board.wire_log())
            starts += e.kind == Kind::i2c_start;
        if (r.starts >= 0)
            EXPECT_EQ(starts, r.starts) << r.t;
        else
            EXPECT_GT(starts, 10) << "polls on until the write cycle ends";
        EXPECT_TRUE(close_io(prog.lines).has_value());
    }
}

// The shortest time between two changes of SCL or of the SDA the host drives,
// over a page write and a read of it back.
sim::BoardTime shortest_step(const sim::Board& board)
{
    const auto& history = board.line_history();
    sim::BoardTime shortest = ~sim::BoardTime{0};
    for (std::size_t i = 1, last = 0; i < history.size(); ++i) {
        const sim::Lines& a = history[last].lines;
        const sim::Lines& b = history[i].lines;
        if (a.clock == b.clock && a.data_out == b.data_out)
            continue;
        if (last > 0)
            shortest = std::min(shortest, history[i].t - history[last].t);
        last = i;
    }
    return shortest;
}

// A 400 kHz part needs SCL low 1.3 us and every other phase 0.6 us, whatever the
// port's access time; i2cdelay lengthens every step for a slower part.
TEST_F(I2c, EveryStepLastsAtLeastAFastModePhasePlusTheDelay)
{
    for (std::uint16_t delay : {0, 2, 5}) {
        sim::Board& board = ready("24c16", 2416);
        prog.i2cdelay = delay;
        board.record_lines();
        std::uint8_t page[16] = {0x00, 0xFF, 0x0F, 0xF0, 0x55, 0xAA};
        i2c_pagewrite(prog, 0x40, page, 16);
        i2c_wait_ready(prog, 10000);
        std::uint8_t back[16] = {};
        i2c_seqread(prog, 0x40, back, 16);
        EXPECT_EQ(std::vector<std::uint8_t>(back, back + 16), std::vector<std::uint8_t>(page, page + 16));
        EXPECT_GE(shortest_step(board), 1300u + delay * 1000u) << "i2cdelay " << delay;
        EXPECT_TRUE(close_io(prog.lines).has_value());
    }
}

TEST_F(I2c, NoChipReadsFFAndLosesWrites)
{
    sim::Board& board = ready("none", 2416);
    i2c_write(prog, 0x10, 0x00);
    EXPECT_EQ(i2c_read(prog, 0x10), 0xFF);
    EXPECT_EQ(i2c_sendbyte(prog, 0xA0), 0);
    EXPECT_TRUE(board.wire_log().empty());
}

TEST_F(I2c, Traces)
{
    ready("none", 2416);
    prog.i2c_debug = 1;
    support::CapturedStream captured_err(stderr);
    i2c_start(prog);
    i2c_sendbyte(prog, 0xA0);
    i2c_readbyte(prog, 1);
    i2c_sendaddr(prog, 0x123);
    i2c_stop(prog);
    EXPECT_EQ(captured_err.text(), "i2c_start()\n a0- =ff+-  a2-  23-  sendaddr=0123 i2c_stop()\n");
}

}  // namespace
