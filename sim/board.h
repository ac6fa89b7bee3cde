// The simulated programmer board: the host's port registers (or an FTDI chip's
// or a gpiochip's pins), the board's wiring, the chip in the socket, and a
// virtual clock.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "host/backend.h"
#include "host/register_shadow.h"
#include "host/register_slots.h"
#include "host/result.h"
#include "sim/board_config.h"
#include "sim/chip.h"
#include "sim/image_file.h"
#include "sim/socket_changes.h"
#include "sim/uart.h"
#include "sim/vcd_writer.h"
#include "sim/wire_bits.h"

namespace sim {

// The board's lines as they are now.
struct Lines {
    bool power, mclr, clock, data, data_out, clock_f, data_f;
    bool operator==(const Lines&) const = default;
};

class Board final : public host::PortBackend, public host::Registers {
public:
    // `base`: the I/O address of the host's register slot 0. A chip image, worn
    // cells or a trace that cannot be used are refused (status 1).
    static host::Result<std::unique_ptr<Board>> open(const BoardConfig& config, int base);
    ~Board() override;

    void use_lines(const host::LineUse& use) override { shadow_.use(use); }
    void drive(host::LineMask levels, host::DriveHints hints) override;
    host::LineMask sense() override;
    void out(int port, std::uint8_t byte) override;
    std::uint8_t in(int port) override;
    host::Registers* registers() override { return this; }
    bool busy_wait(std::uint64_t ns) override;
    void wait_ms(unsigned ms) override;
    void wait_s(unsigned s) override;
    void console_waits() override;
    std::uint64_t clock_ns() const override { return now_; }
    void close() override;
    std::string close_failure() const override { return vcd_ ? vcd_->failure() : ""; }
    // The pins of lp_cfg's bit-bang slot, for an FTDI chip or a gpiochip wired
    // to the board; each call is one access. An FTDI chip's bit-bang byte: after
    // `ns`, the pins are read, then `pins` applied to them; returns what was read.
    std::uint8_t clock_pins(std::uint8_t pins, BoardTime ns);
    void drive_pins(std::uint8_t pins);
    std::uint8_t read_pins();

    BoardTime now() const { return now_; }
    std::uint64_t port_accesses() const { return accesses_; }
    const Lines& lines() const { return lines_; }
    // What the chip understood from the wire, with board times, from the
    // record_wire() on (tests); empty until then.
    const WireLog& wire_log() const { return log_; }
    void record_wire()
    {
        log_.clear();
        log_.keep();
    }
    void clear_wire_log() { log_.clear(); }
    // Every change of the lines, with its board time, once asked for (tests).
    struct LineChange {
        BoardTime t;
        Lines lines;
        bool operator==(const LineChange&) const = default;
    };
    void record_lines()
    {
        recording_ = true;
        history_ = {{now_, lines_}};
    }
    const std::vector<LineChange>& line_history() const { return history_; }
    Chip* chip() { return chip_.get(); }

private:
    static constexpr BoardTime access_ns = 1000;

    Board(const BoardConfig& config, int base, std::unique_ptr<ImageFile> image, std::unique_ptr<ImageFile> behind);
    // The chip in its socket on its images, the chips put in later, the receiver,
    // the trace: the lines then start as the host's registers drive them.
    host::Status fill_socket();
    // The chip in the socket is taken out and the next change's put in.
    void change_chip();

    void access(BoardTime ns);
    int slot_at(int port) const;
    void latch(int slot, std::uint8_t byte);
    void advance(BoardTime ns);
    void update_lines();
    bool chip_pulls_data() const { return chip_ && chip_->pulls_data_low(); }
    void notify_chip();
    std::uint8_t read_register(int slot) const;
    void trace()
    {
        if (recording_ || vcd_)
            record_trace();
    }
    void record_trace();

    BoardConfig config_;
    WireBits wires_;
    bool always_powered_;  // an EEPROM's supply, there whatever the power line does
    int base_;
    std::uint8_t registers_[host::slot_count] = {};
    host::RegisterShadow shadow_;
    BoardTime now_ = 0;
    std::uint64_t accesses_ = 0;
    std::unique_ptr<ImageFile> image_;
    std::unique_ptr<ImageFile> behind_;  // the 24C16 behind a passthrough PIC
    WireLog log_{false};
    std::unique_ptr<Chip> chip_;
    SocketChanges changes_;
    Pins pins_;
    Lines lines_{};
    std::optional<Uart> uart_;  // a serial-port board's receiver
    std::unique_ptr<VcdWriter> vcd_;
    bool recording_ = false;
    std::vector<LineChange> history_;
    bool closed_ = false;
};

}  // namespace sim
