// The UART of a serial-port board, played by register bytes as the relay does.
#include <gtest/gtest.h>

#include "sim/board.h"
#include "support/board_host.h"

namespace {

using sim::Board;
using sim::BoardTime;
using support::serial_base;

constexpr int rbr = serial_base, dlm = serial_base + 1, lcr = serial_base + 3, lsr = serial_base + 5;
constexpr BoardTime access_ns = 1000;

class BoardUart : public testing::Test {
protected:
    Board& open(const std::string& serial_in)
    {
        f.dir.write("rx.bin", serial_in);
        f.dir.write("board", "chip = none\nserial_in = rx.bin\n");
        board = *sim::open_board(f.dir.file("board"), support::serial_host(), serial_base);
        return *board;
    }
    // Divisor latch, then the line control; the UART runs from the last write.
    void program(std::uint16_t divisor, std::uint8_t line_control = 0x03)
    {
        board->out(lcr, 0x80 | line_control);
        board->out(rbr, static_cast<std::uint8_t>(divisor & 0xFF));
        board->out(dlm, static_cast<std::uint8_t>(divisor >> 8));
        board->out(lcr, line_control);
    }
    // Reads the line status at `t` board time after the UART was programmed.
    std::uint8_t status_at(BoardTime programmed, BoardTime t)
    {
        board->busy_wait(programmed + t - access_ns - board->now());
        return board->in(lsr);
    }

    support::BoardFixture f;
    std::unique_ptr<Board> board;
};

// Start bit, data bits, parity and stop bits at 115200 / divisor bit/s.
TEST_F(BoardUart, AByteArrivesOneFrameAfterTheRateIsSet)
{
    struct Row {
        std::uint8_t line_control;
        std::uint16_t divisor;
        BoardTime frame_ns;
    };
    const Row rows[] = {
        {0x03, 12, 1'041'666},  // 8N1 at 9600: 10 bits
        {0x03, 2, 173'611},     // 8N1 at 57600
        {0x1E, 1, 95'486},      // 7E2: 11 bits
        {0x00, 1, 60'763},      // 5N1: 7 bits
        {0x04, 1, 65'104},      // 5 bits with one and a half stop bits
    };
    for (const Row& r : rows) {
        open("A");
        program(r.divisor, r.line_control);
        BoardTime programmed = board->now();
        EXPECT_EQ(status_at(programmed, r.frame_ns - 1), 0x60) << int(r.line_control) << " " << r.divisor;
        EXPECT_EQ(status_at(programmed, r.frame_ns), 0x61) << int(r.line_control) << " " << r.divisor;
        EXPECT_EQ(board->in(rbr), 'A');
        EXPECT_EQ(board->in(lsr), 0x60) << "reading the buffer clears data ready";
    }
}

TEST_F(BoardUart, NothingArrivesBeforeTheUartIsProgrammed)
{
    open("A");
    board->wait_s(1);
    EXPECT_EQ(board->in(lsr), 0x60);
    board->out(lcr, 0x80);
    board->out(rbr, 0x0C);
    board->out(dlm, 0x00);
    EXPECT_EQ(board->in(rbr), 0x0C) << "with DLAB set slot 0 is the divisor latch";
    EXPECT_EQ(board->in(dlm), 0x00);
    board->wait_s(1);
    EXPECT_EQ(board->in(lsr), 0x60) << "not until DLAB is cleared";
}

TEST_F(BoardUart, ASlowHostLosesTheOlderByteAndSeesTheOverrun)
{
    open("AB");
    program(12);
    board->wait_ms(3);
    EXPECT_EQ(board->in(lsr), 0x63);
    EXPECT_EQ(board->in(lsr), 0x61) << "reading the line status clears the overrun";
    EXPECT_EQ(board->in(rbr), 'B');
}

TEST_F(BoardUart, AHostThatPollsNeverOverrunsAt9600)
{
    std::string sent;
    for (int i = 0; i < 200; ++i)
        sent += static_cast<char>(i);
    open(sent);
    program(12);
    BoardTime programmed = board->now();
    std::string got;
    while (got.size() < sent.size()) {
        std::uint8_t status = board->in(lsr);
        ASSERT_EQ(status & 0x02, 0) << "overrun at byte " << got.size();
        if (status & 0x01)
            got += static_cast<char>(board->in(rbr));
    }
    EXPECT_EQ(got, sent);
    EXPECT_NEAR(static_cast<double>(board->now() - programmed), 200 * 1'041'666.7, 2000);
}

TEST_F(BoardUart, TheLineControlStillDrivesTheBreakLine)
{
    open("");
    board->out(serial_base + 3, 0x40);  // break: supply and MCLR on
    board->out(serial_base + 4, 0x01);  // DTR: data
    EXPECT_TRUE(board->lines().power);
    EXPECT_TRUE(board->lines().data_out);
    program(12);
    EXPECT_FALSE(board->lines().power) << "the line control write 0x03 ends the break";
    EXPECT_TRUE(board->lines().data_out);
    EXPECT_EQ(board->in(serial_base + 3), 0x03);
}

}  // namespace
