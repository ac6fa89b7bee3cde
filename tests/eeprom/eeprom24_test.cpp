// Filling, writing and dumping a simulated 24Cxx.
#include "eeprom/eeprom24.h"

#include <gtest/gtest.h>

#include "device/programmer.h"
#include "sim/eeprom24.h"
#include "support/captured_stream.h"
#include "support/hex_record.h"
#include "support/pic_image.h"
#include "tests/device/device_fixture.h"

namespace {

using sim::WireEvent;
using support::hex_record;
using Kind = WireEvent::Kind;

// Call start() first: board_ is null until then, and chip(), page_writes() and dump() work on the
// connection it opens. A second start() points board_ at the new board.
class Eeprom : public device_test::DeviceTest {
protected:
    // The connection on the row of -T `number`.
    sim::Board& start(const std::string& board, int number)
    {
        configure(board);
        // Holds the row that chip_row() finds for the number, not the -T number itself.
        prog.chiptype = static_cast<std::int16_t>(chip_row(number));
        // Catches the messages of opening the connection, which text() below drops, so that they
        // do not mix with output a test compares.
        support::CapturedStream captured_err(stderr);
        EXPECT_TRUE(progSetup(prog).has_value());
        power_and_reset(prog);
        captured_err.text();
        board_ = sim::active_board(prog.lines.backend());
        // Recording starts after power-up and reset, so the log holds the traffic of the test and
        // not that of the set-up.
        board_->record_wire();
        return *board_;
    }
    // Only for boards whose chip is a 24Cxx; for another type the cast yields null and there is
    // nothing to refer to.
    sim::Eeprom24& chip() { return *dynamic_cast<sim::Eeprom24*>(board_->chip()); }

    // The page writes the chip received: address and byte count of each.
    std::vector<std::pair<unsigned, unsigned>> page_writes() const
    {
        // Looks for a start, a write control byte, one address byte, data bytes and a stop. With a
        // single address byte this fits the 24C16 but not the 24C65, which takes two.
        std::vector<std::pair<unsigned, unsigned>> writes;
        const auto& log = board_->wire_log();
        for (std::size_t i = 0; i + 2 < log.size(); ++i) {
            // The mask drops bits 1 to 3, which carry the block number on a 24C16, and keeps the
            // read bit. 0xAA matches as a write to block 5; 0xAB is a read and does not.
            bool write_control = log[i].kind == Kind::i2c_start && log[i + 1].kind == Kind::i2c_byte &&
                                 (log[i + 1].value & 0xF1) == 0xA0;
            if (!write_control)
                continue;
            // Puts address bits 8 to 10 back from the control byte: 0xAE gives 0x0E << 7 = 0x700,
            // and with address byte 0xF0 that makes 0x7F0.
            unsigned address = ((log[i + 1].value & 0x0E) << 7) | log[i + 2].value;
            unsigned bytes = 0;
            std::size_t j = i + 3;
            for (; j < log.size() && log[j].kind == Kind::i2c_byte; ++j)
                ++bytes;
            // Leaves out acknowledge polls, which carry no data, and the address part of a random
            // read, which ends in a repeated start instead of a stop.
            if (j < log.size() && log[j].kind == Kind::i2c_stop && bytes > 0)
                writes.emplace_back(address, bytes);
        }
        return writes;
    }
    std::string dump(std::uint16_t from, std::uint16_t to)
    {
        support::CapturedStream captured_out(stdout);
        dumphexEEData(prog, from, to, 0);
        // stdout may still hold the records in its buffer; without the flush the capture could
        // miss them.
        std::fflush(stdout);
        return captured_out.text();
    }
    sim::Board* board_ = nullptr;
};

// Filling with 0x00 first makes the final 0xFF evidence of a write, since an untouched cell
// already reads 0xFF. Two fills of 2048 bytes give 4096 bytes and 256 pages; entry 127 is the last
// page of the first fill.
TEST_F(Eeprom, FillWithOneValue)
{
    start("chip = 24c16\n", 2416);
    fill_eeprom24(prog, 0x00);
    fill_eeprom24(prog, 0xFF);
    EXPECT_EQ(prog.prog_w, 4096);
    auto writes = page_writes();
    ASSERT_EQ(writes.size(), 256u);
    EXPECT_EQ(writes[127], std::make_pair(0x7F0u, 16u));
    for (unsigned a = 0; a < 2048; ++a)
        ASSERT_EQ(chip().byte_at(a), 0xFF) << a;
}

TEST_F(Eeprom, FillWithTheAddressPattern)
{
    start("chip = 24c16\n", 2416);
    // 0x100 is no byte value and selects the pattern: each page starts with its own address, high
    // byte first, followed by the offsets 2 to 15.
    fill_eeprom24(prog, 0x100);
    const std::uint8_t page_120[16] = {0x01, 0x20, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_EQ(chip().byte_at(0x120 + i), page_120[i]);
    EXPECT_EQ(chip().byte_at(0x7F0), 0x07);
    EXPECT_EQ(chip().byte_at(0x7F1), 0xF0);
}

TEST_F(Eeprom, ChunksFollowThePages)
{
    start("chip = 24c16\n", 2416);
    std::uint8_t bytes[24];
    for (int i = 0; i < 24; ++i)
        bytes[i] = static_cast<std::uint8_t>(0x40 + i);
    // 20 bytes from 0x10 fill one page and put 4 bytes in the next, the last at 0x23 with value
    // 0x40 + 19 = 0x53.
    programEE(prog, 0x10, 20, bytes);
    programEE(prog, 0x108, 16, bytes);  // not on a page: split where the page ends
    EXPECT_EQ(page_writes(),
              (std::vector<std::pair<unsigned, unsigned>>{{0x10, 16}, {0x20, 4}, {0x108, 8}, {0x110, 8}}));
    EXPECT_EQ(prog.prog_w, 36);
    EXPECT_EQ(chip().byte_at(0x23), 0x53);
    EXPECT_EQ(chip().byte_at(0x10F), 0x47);
    EXPECT_EQ(chip().byte_at(0x117), 0x4F);
    // A 24C16 wraps around inside its 16-byte page, so an unsplit write from 0x108 would have put
    // its second half here.
    EXPECT_EQ(chip().byte_at(0x100), 0xFF);
}

TEST_F(Eeprom, VerifyShowsTheBadPageAndGoesOn)
{
    // The cell at 0x25 reads back 0xFF whatever is written. The first line of the message shows
    // the bytes sent, the second those read; the return value counts bad pages, not bytes.
    start("chip = 24c16\nworn = 0x25\n", 2416);
    prog.verify = verify_readback;
    std::uint8_t zeros[32] = {};
    support::CapturedStream captured_err(stderr);
    int failed = programEE(prog, 0x20, 32, zeros);
    EXPECT_EQ(captured_err.text(),
              "      0020 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
              "ERR:  0020 00 00 00 00 00 ff 00 00 00 00 00 00 00 00 00 00\n");
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(chip().byte_at(0x30), 0x00) << "the next page is written all the same";
}

TEST_F(Eeprom, AWriteCycleThatNeverEndsFailsThePage)
{
    // One second outlasts the polling, so both pages time out and the call returns 2.
    start("chip = 24c16\nwrite_time_us = 1000000\n", 2416);
    std::uint8_t bytes[32] = {1};
    support::CapturedStream captured_err(stderr);
    int failed = programEE(prog, 0, 32, bytes);
    // The busy chip answers no read either: the read-back shows the released bus.
    EXPECT_EQ(captured_err.text(),
              "page 0x0000: the chip did not acknowledge after its write cycle\n"
              "      0000 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
              "ERR:  0000 ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff\n"
              "page 0x0010: the chip did not acknowledge after its write cycle\n"
              "      0010 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
              "ERR:  0010 ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff\n");
    EXPECT_EQ(failed, 2);
}

TEST_F(Eeprom, PollingEndsWithTheWriteCycle)
{
    for (const char* time : {"5000", "10000"}) {
        start(std::string("chip = 24c16\nwrite_time_us = ") + time + "\n", 2416);
        std::uint8_t bytes[256];
        for (int i = 0; i < 256; ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 37);  // half the bytes have bit 7 clear
        EXPECT_EQ(programEE(prog, 0x300, 256, bytes), 0) << time;
        for (unsigned i = 0; i < 256; ++i)
            ASSERT_EQ(chip().byte_at(0x300 + i), bytes[i]) << time << " " << i;
        // Each round opens its own connection, so this one is closed before the next start().
        EXPECT_TRUE(close_io(prog.lines).has_value());
    }
}

TEST_F(Eeprom, Dumps)
{
    start("chip = 24c16\n", 2416);
    std::uint8_t bytes[48];
    for (int i = 0; i < 48; ++i)
        bytes[i] = static_cast<std::uint8_t>(i);
    programEE(prog, 0x100, 48, bytes);

    std::string whole = dump(0, 2048);
    // 2048 bytes in records of 16 make 128 lines, so the dump itself adds no end record.
    EXPECT_EQ(std::count(whole.begin(), whole.end(), '\n'), 128);
    EXPECT_EQ(whole.substr(0, 9), ":10000000");
    EXPECT_NE(whole.find(":1007F000"), std::string::npos);
    // An odd start is rounded down to an even address and an odd end rounded up, the end itself
    // being excluded: 0x101 becomes 0x100, while `to` = 5 becomes 6 and gives six bytes.
    EXPECT_EQ(dump(0x101, 0x120), hex_record(16, 0x100, 0, "000102030405060708090A0B0C0D0E0F") +
                                      hex_record(16, 0x110, 0, "101112131415161718191A1B1C1D1E1F"));
    EXPECT_EQ(dump(0, 5), hex_record(6, 0, 0, "FFFFFFFFFFFF"));
}

TEST_F(Eeprom, A24c65HoldsEightKilobytes)
{
    start("chip = 24c65\n", 2465);
    std::uint8_t bytes[16] = {0xC6, 0x5C};
    // The last 16 of the chip's 8192 bytes, an address that needs 13 bits and so both address
    // bytes.
    programEE(prog, 0x1FF0, 16, bytes);
    EXPECT_EQ(chip().byte_at(0x1FF0), 0xC6);
    EXPECT_EQ(dump(0x1FF0, 0x1FF2), hex_record(2, 0x1FF0, 0, "C65C"));
}

}  // namespace
