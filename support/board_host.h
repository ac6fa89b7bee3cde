// Plays the host against a simulated board, through raw register bytes only:
// a parallel-port board with power on d0, MCLR on d1, clock on d2, data on d3 and
// the data line read back on the status register's busy bit, inverted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sim/open_board.h"
#include "support/scratch_dir.h"

namespace support {

constexpr int base = 0x378;

inline sim::HostSetup parallel_host()
{
    sim::HostSetup h;
    h.power = 0;      // d0
    h.mclr = 1;       // d1
    h.clock = 2;      // d2
    h.data = 3;       // d3
    h.data_f = 0x4F;  // ~busy
    h.clock_f = 14;   // ack
    return h;
}

// uniprogIV on COM1: supply and MCLR on TxD (line control bit 6), data on DTR,
// clock on RTS, data read back on CTS.
constexpr int serial_base = 0x3F8;

inline sim::HostSetup serial_host()
{
    sim::HostSetup h;
    h.power = h.mclr = 30;
    h.data = 32;
    h.clock = 33;
    h.data_f = 52;
    return h;
}

class BoardHost {
public:
    explicit BoardHost(sim::Board& board) : board_(board) {}

    void write(bool power, bool mclr, bool clock, bool data)
    {
        power_ = power, mclr_ = mclr, clock_ = clock, data_ = data;
        board_.out(base, static_cast<std::uint8_t>(power | (mclr << 1) | (clock << 2) | (data << 3)));
    }
    bool data_f() { return !(board_.in(base + 1) & 0x80); }
    bool clock_f() { return board_.in(base + 1) & 0x40; }

    // PIC frames, LSB first; data set with the rising edge, held through the falling one.
    void enter()
    {
        write(false, false, false, false);
        write(true, false, false, false);
        write(true, true, false, false);
        board_.busy_wait(100'000);  // the lines held low as the programs hold them
    }
    std::uint16_t clock_bits(std::uint16_t bits, int count)
    {
        std::uint16_t got = 0;
        for (int i = 0; i < count; ++i) {
            bool b = (bits >> i) & 1;
            write(power_, mclr_, true, b);
            if (data_f())
                got |= static_cast<std::uint16_t>(1u << i);
            write(power_, mclr_, false, b);
        }
        return got;
    }
    void command(std::uint16_t code) { clock_bits(code, 6); }
    void load(std::uint16_t code, std::uint16_t word)
    {
        command(code);
        clock_bits(static_cast<std::uint16_t>((word << 1) & 0x7FFE), 16);
    }
    std::uint16_t read(std::uint16_t code)
    {
        command(code);
        return static_cast<std::uint16_t>((clock_bits(0x7FFE, 16) >> 1) & 0x3FFF);
    }

    // I2C on the same lines, one line change per write, each held 1 us more: the
    // 2 us steps keep to a 400 kHz part's phases.
    void i2c(bool scl, bool sda)
    {
        write(power_, mclr_, scl, sda);
        board_.busy_wait(1'000);
    }
    void start() { i2c(0, 1), i2c(1, 1), i2c(1, 0), i2c(0, 0); }
    void stop() { i2c(0, 0), i2c(1, 0), i2c(1, 1); }
    bool send(std::uint8_t byte)
    {
        i2c(0, 0);
        for (int bit = 7; bit >= 0; --bit) {
            bool b = (byte >> bit) & 1;
            i2c(0, b), i2c(1, b), i2c(0, b);
        }
        i2c(0, 1), i2c(1, 1);
        bool ack = !data_f();
        i2c(0, 1);
        return ack;
    }
    std::uint8_t receive(bool ack)
    {
        i2c(0, 1);
        std::uint8_t byte = 0;
        for (int bit = 7; bit >= 0; --bit) {
            i2c(1, 1);
            byte = static_cast<std::uint8_t>((byte << 1) | data_f());
            i2c(0, 1);
        }
        i2c(0, !ack), i2c(1, !ack), i2c(0, !ack);
        return byte;
    }

private:
    sim::Board& board_;
    bool power_ = false, mclr_ = false, clock_ = false, data_ = false;
};

// A board file in a scratch folder, opened as the port layer would open it.
struct BoardFixture {
    ScratchDir dir;
    host::Result<std::unique_ptr<sim::Board>> try_open(const std::string& text,
                                                       const sim::HostSetup& host = parallel_host())
    {
        dir.write("board", text);
        return sim::open_board(dir.file("board"), host, base);
    }
    // A board expected to open, recording what its chip understood.
    std::unique_ptr<sim::Board> open(const std::string& text, const sim::HostSetup& host = parallel_host())
    {
        std::unique_ptr<sim::Board> board = *try_open(text, host);
        board->record_wire();
        return board;
    }
};

}  // namespace support
