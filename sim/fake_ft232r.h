// A fake FT232R in synchronous bit-bang mode, its pins wired to the simulated
// board: "port = ftdi-sim:FILE" runs the real FTDI backend against it.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "host/ftdi_calls.h"
#include "host/result.h"
#include "sim/board.h"

namespace sim {

// The chip's bit-bang clock. An FT232R's is 16 times the rate set; a chip that
// clocks faster, or whatever the rate, is another one's.
struct FakeClock {
    unsigned per_baud = 16;
    BoardTime fixed_byte_ns = 0;  // nonzero: this byte time, whatever the rate
};

class FakeFt232r final : public host::FtdiCalls {
public:
    // `silent_after`: the bytes whose samples it sends back before it sends none.
    explicit FakeFt232r(std::unique_ptr<Board> board, std::optional<std::uint64_t> silent_after = std::nullopt,
                        FakeClock clock = {})
        : board_(std::move(board)),
          silent_after_(silent_after),
          clock_(clock)
    {}

    int set_interface(int) override { return 0; }
    int open(int, int, const std::string&) override { return 0; }
    int set_bitmode(std::uint8_t outputs, std::uint8_t mode) override;
    int set_baudrate(int baud) override;
    int set_latency_timer(int) override { return 0; }  // the board's clock does not wait for USB
    int write(const std::uint8_t* bytes, int size) override;
    int read(std::uint8_t* bytes, int size) override;
    int purge() override;
    void close() override { board_->close(); }
    std::string close_failure() const override { return board_->close_failure(); }
    std::string error_string() override { return error_; }
    bool lets_time_pass(std::uint64_t ns) override;
    std::uint64_t now_ns() override { return board_->now(); }
    bool on_usb() const override { return false; }
    void console_waits() override { board_->console_waits(); }

    // The chip's own rate, as its divisor sets it (libftdi asks for a quarter
    // of it in bit-bang mode).
    void set_clock_rate(std::uint64_t rate);
    // Serial mode: DTR and RTS (on: their pins low), and TXD held at space by a
    // break.
    void set_modem_lines(bool dtr, bool rts);
    void set_break(bool on);
    // What the host may send before the chip must take bytes off its buffer,
    // and the samples waiting to go back.
    std::size_t room() const { return from_host_buffer - waiting_.size(); }
    std::size_t samples() const { return read_back_.size(); }
    bool idle() const { return waiting_.empty() && read_back_.empty(); }
    // The two buffers apart, as the reset request purges them.
    void purge_from_host() { waiting_.clear(); }
    void purge_read_back() { read_back_.clear(); }
    std::uint8_t pin_levels() const { return pins(); }
    std::uint8_t mode() const { return mode_; }

    Board& board() { return *board_; }
    const Board& board() const { return *board_; }
    BoardTime byte_ns() const { return byte_ns_; }
    // The most bytes ever written and not read back yet, clocked out or not.
    std::size_t most_unread() const { return most_unread_; }

private:
    // An FT232R's buffers: 128 bytes for what the host sends, 256 for what it
    // sends the host.
    static constexpr std::size_t from_host_buffer = 128;
    static constexpr std::size_t read_back_buffer = 256;

    std::uint8_t pins() const;  // the levels on the eight pins
    void clock_out();

    std::unique_ptr<Board> board_;
    std::uint8_t outputs_ = 0;
    std::uint8_t latch_ = 0;  // the last byte written, outputs or not
    std::uint8_t mode_ = 0;
    bool dtr_ = false, rts_ = false, break_ = false;
    BoardTime byte_ns_ = 1'000'000'000 / (16 * 9600);  // libftdi opens at 9600 baud
    std::deque<std::uint8_t> waiting_;  // written, not clocked out yet
    std::deque<std::uint8_t> read_back_;
    std::size_t most_unread_ = 0;
    std::optional<std::uint64_t> silent_after_;
    FakeClock clock_;
    std::uint64_t sent_back_ = 0;
    std::string error_;
};

// The fake chip on the board that FILE describes; a board that cannot be opened
// is refused as open_board refuses it.
host::Result<std::unique_ptr<FakeFt232r>> open_fake_ft232r(const std::string& board_file, const HostSetup& host,
                                                           int base);

}  // namespace sim
