// An FTDI chip (FT232R, FT2232, FT232H) in synchronous bit-bang mode: its eight
// bit-bang pins are the port's lines (line i is Di), written and sampled a byte
// at a time by the chip's own clock. A sequence goes out as one write, its
// samples come back in one read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/backend.h"
#include "host/ftdi_calls.h"
#include "host/ftdi_port.h"
#include "host/result.h"
#include "port/device_refusal.h"

namespace host {

// The chip clocks a byte every microsecond: each state lasts as long as a port
// access does elsewhere. An FT232R's bit-bang clock is 16 times the baud rate
// set. The rate is set before bit-bang mode: once the mode is on, libftdi
// multiplies the rate asked for by 4 (its own correction, which would make the
// states a quarter as long on a chip that keeps to the 16 times); set before,
// a chip that does not keep to it clocks slower, never faster.
constexpr int bit_bang_baud = 62'500;
constexpr std::uint64_t byte_ns = 1'000;
// A wait from this long on is spent by the host between two writes; a shorter
// one is the state held for as many bytes.
constexpr std::uint64_t host_wait_ns = 1'000'000;
// The chip clocks a byte out only while its sample has room in the buffer
// towards the host, and takes a write only while the buffer from the host has
// room: 128 bytes in one and 256 in the other on an FT232R, 128 from the host
// on an FT2232C/D, 1 KiB each on an FT232H. Written and not read back yet, no
// more than the smallest of them are in flight: a write always fits whatever
// the chip has clocked out, and no byte waits for its sample's room.
constexpr std::size_t in_flight_room = 128;
// A chip that sends nothing back for this long never will.
constexpr std::uint64_t silent_chip_ns = 1'000'000'000;
// At open, this many bytes are clocked through the chip to time its clock.
constexpr std::size_t clock_check_bytes = 512;
// The lowest rate an FTDI chip takes (3 MHz over its 14-bit divisor).
constexpr int lowest_baud = 184;
// The chip hands a short read-back to the host only when its latency timer runs
// out (16 ms unless set): at 1 ms, the read of a sequence's samples takes one.
constexpr int latency_ms = 1;

// The pins lp_cfg gives to the board's lines, and their off levels (1 for an
// inverted pin).
struct FtdiOutputs {
    std::uint8_t mask = 0;
    std::uint8_t rest = 0;
};

struct FtdiCounts {
    std::uint64_t transfers = 0;  // libftdi writes and reads
    std::uint64_t bytes_written = 0;
    std::uint64_t writes = 0;
};

class FtdiBackend final : public PortBackend {
public:
    FtdiBackend(std::unique_ptr<FtdiCalls> calls, std::string device, FtdiOutputs outputs = {});
    ~FtdiBackend() override;

    void drive(LineMask levels, DriveHints hints) override;
    LineMask sense() override;
    void run(const Sequence& sequence, Samples& samples, const LoopCalibration& loop, int verbose) override;
    bool gathers() const override { return true; }
    bool busy_wait(std::uint64_t ns) override;
    void wait_ms(unsigned ms) override;
    void wait_s(unsigned s) override;
    void console_waits() override { calls_->console_waits(); }
    std::uint64_t clock_ns() const override { return calls_->now_ns(); }
    // Leaves the chip in bit-bang mode with the target off (ftdi_close.cpp).
    void close() override;
    std::string close_failure() const override { return calls_->close_failure(); }

    // Times the chip's byte clock (ftdi_clock.cpp): one faster than a byte a
    // microsecond is slowed down, or refused. Empty when the chip keeps to it.
    std::string check_clock(int verbose);

    const FtdiCounts& counts() const { return counts_; }
    FtdiCalls& calls() { return *calls_; }

private:
    class Stream;
    struct Piece;
    void send(const std::uint8_t* bytes, int size);
    void check_in_flight(std::size_t more);
    void receive(std::uint8_t* bytes, int size);
    void read_unread(std::vector<std::uint8_t>& read_back);
    bool write_pieces(const std::vector<Piece>& pieces, std::vector<std::uint8_t>& read_back);
    void purge();
    Result<std::uint64_t> time_bytes(std::size_t total);
    void drain_within(std::size_t count, std::uint64_t deadline_ns);
    bool interrupted_while_silent();
    void host_wait(std::uint64_t ns, std::uint64_t in_flight_ns = 0);
    void lost(const char* what);
    void fell_silent(int got, int size);
    bool drive_off_levels();

    std::unique_ptr<FtdiCalls> calls_;
    std::uint8_t state_ = 0;  // the outputs last written
    // The pins as last written, or as sampled after that: a byte is written when
    // it differs, and always after a sample whose byte is not back yet.
    std::uint8_t known_ = 0;
    std::string device_;
    FtdiOutputs outputs_;
    FtdiCounts counts_;
    // Bytes written whose samples are not read yet; the first `stale_` of them
    // are earlier runs', whose samples nobody asked for.
    std::size_t unread_ = 0;
    std::size_t stale_ = 0;
    bool closed_ = false;
};

// Opens the chip lp_cfg names, sets its bit-bang mode with `outputs` as outputs,
// or says why it cannot and what to do. Under -v a note tells which chip opened.
// `rest`: the outputs' off levels (1 for an inverted pin), latched before the
// outputs are driven so that opening the port switches nothing on.
OpenResult open_ftdi(const FtdiPort& port, const std::string& text, std::uint8_t outputs,
                     std::unique_ptr<FtdiCalls> calls, std::uint8_t rest = 0, int verbose = 0);

}  // namespace host
