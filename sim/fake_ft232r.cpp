#include "sim/fake_ft232r.h"

#include <algorithm>

#include "sim/board_file.h"

namespace sim {

namespace {

// A serial port's pins at rest: TXD at its stop level, DTR# and RTS# inactive
// (high), and the inputs pulled up.
constexpr std::uint8_t serial_idle = 0xFF;
constexpr std::uint8_t txd_pin = 0x01, rts_pin = 0x04, dtr_pin = 0x10;

}  // namespace

// In bit-bang mode the outputs drive the latch, the last byte written, and the
// inputs are pulled up to VCCIO (200 kOhm inside the chip).
std::uint8_t FakeFt232r::pins() const
{
    if (mode_ == host::ftdi::mode_reset)
        return static_cast<std::uint8_t>(serial_idle & ~(break_ ? txd_pin : 0) & ~(rts_ ? rts_pin : 0) &
                                         ~(dtr_ ? dtr_pin : 0));
    return static_cast<std::uint8_t>((latch_ & outputs_) | ~outputs_);
}

// The pins change at once: outputs turned on drive the latch, pins released
// rise, a reset to serial mode leaves them all high.
int FakeFt232r::set_bitmode(std::uint8_t outputs, std::uint8_t mode)
{
    outputs_ = outputs;
    mode_ = mode;
    board_->clock_pins(pins(), 0);
    return 0;
}

// libftdi multiplies a rate asked for in bit-bang mode by 4.
int FakeFt232r::set_baudrate(int baud)
{
    if (baud <= 0) {
        error_ = "Silly baudrate <= 0.";
        return -1;
    }
    set_clock_rate(static_cast<std::uint64_t>(baud) * (mode_ == host::ftdi::mode_reset ? 1 : 4));
    return 0;
}

void FakeFt232r::set_clock_rate(std::uint64_t rate)
{
    if (rate > 0)
        byte_ns_ = clock_.fixed_byte_ns ? clock_.fixed_byte_ns : 1'000'000'000ull / (clock_.per_baud * rate);
}

void FakeFt232r::set_modem_lines(bool dtr, bool rts)
{
    dtr_ = dtr;
    rts_ = rts;
    if (mode_ == host::ftdi::mode_reset)
        board_->clock_pins(pins(), 0);
}

void FakeFt232r::set_break(bool on)
{
    break_ = on;
    if (mode_ == host::ftdi::mode_reset)
        board_->clock_pins(pins(), 0);
}

// Each byte: the pins are read first, then its outputs are applied, one byte
// time after the one before. A byte is clocked out only while its sample has
// room in the read-back buffer; the others wait in the buffer for the bytes the
// host sends, and a write that does not fit there times out as libftdi's would
// (having handed over what fitted).
int FakeFt232r::write(const std::uint8_t* bytes, int size)
{
    if (mode_ != host::ftdi::mode_sync_bitbang) {
        error_ = "not in synchronous bit-bang mode";
        return -1;
    }
    std::size_t fits = std::min(static_cast<std::size_t>(size), from_host_buffer - waiting_.size());
    waiting_.insert(waiting_.end(), bytes, bytes + fits);
    most_unread_ = std::max(most_unread_, waiting_.size() + read_back_.size());
    clock_out();
    if (fits < static_cast<std::size_t>(size)) {
        error_ = "usb bulk write failed";
        return -1;
    }
    return size;
}

void FakeFt232r::clock_out()
{
    for (; !waiting_.empty() && read_back_.size() < read_back_buffer; waiting_.pop_front()) {
        latch_ = waiting_.front();
        read_back_.push_back(board_->clock_pins(pins(), byte_ns_));
    }
}

// What is read makes room: the chip clocks on.
int FakeFt232r::read(std::uint8_t* bytes, int size)
{
    int n = 0;
    for (; n < size && !read_back_.empty() && (!silent_after_ || sent_back_ < *silent_after_); ++n, ++sent_back_) {
        bytes[n] = read_back_.front();
        read_back_.pop_front();
    }
    clock_out();
    return n;
}

// Both buffers, as ftdi_tcioflush purges them.
int FakeFt232r::purge()
{
    waiting_.clear();
    read_back_.clear();
    return 0;
}

bool FakeFt232r::lets_time_pass(std::uint64_t ns)
{
    board_->busy_wait(ns);
    return true;
}

host::Result<std::unique_ptr<FakeFt232r>> open_fake_ft232r(const std::string& board_file, const HostSetup& host,
                                                           int base)
{
    host::Result<BoardConfig> config = read_board_file(board_file, host);
    if (!config)
        return config.error();
    host::Result<std::unique_ptr<Board>> board = Board::open(*config, base);
    if (!board)
        return board.error();
    return std::make_unique<FakeFt232r>(std::move(*board), config->ftdi_silent_after);
}

}  // namespace sim
