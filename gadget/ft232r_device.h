// An FT232R as the USB host sees it: FTDI's vendor requests, bulk packets
// headed by the two status bytes, synchronous bit-bang through the fake chip,
// and in serial mode the modem lines and the receiver of a serial-port board.
// Its pins are the simulated board's lines. Not thread-safe: one lock around it.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "sim/fake_ft232r.h"

namespace gadget {

// A control request as it comes off the bus.
struct Setup {
    std::uint8_t request_type = 0, request = 0;
    std::uint16_t value = 0, index = 0, length = 0;
};

// The answer: a stall, or the data of an IN request (nothing for an OUT one).
struct Reply {
    bool stall = false;
    std::vector<std::uint8_t> data;
};

// What crossed the bus at the device, for the transfer count.
struct BusCounts {
    std::uint64_t out_packets = 0, out_bytes = 0;
    std::uint64_t in_packets = 0, in_short = 0, in_bytes = 0;  // a short packet ends an IN transfer
    std::uint64_t control = 0;
};

class Ft232rDevice {
public:
    // `serial_board`: lp_cfg's pins are a serial port's registers at `base`, which
    // the modem lines and the break then drive.
    Ft232rDevice(std::unique_ptr<sim::Board> board, bool serial_board, int base);

    Reply control(const Setup& setup);
    // The board's clock follows the real one: time the board has not seen yet
    // passes with its lines as they are.
    void catch_up(std::uint64_t elapsed_ns);
    // Bulk OUT: the bytes to clock out in bit-bang mode, or to send on TXD in
    // serial mode (where nothing listens). At most room() in bit-bang mode.
    std::size_t room() const;
    void take_out(const std::uint8_t* bytes, std::size_t size);
    // Bulk IN: the status bytes and up to 62 bytes of samples or of what the
    // target sent; whether there is something to send, or soon will be.
    std::vector<std::uint8_t> in_packet();
    bool full_packet_waiting() const;
    bool in_flight() const;
    // The board time when the last byte of the packet was taken.
    sim::BoardTime now() const;
    unsigned latency_ms() const { return latency_ms_; }
    bool serial_mode() const { return chip_.mode() == host::ftdi::mode_reset; }

    const BusCounts& counts() const { return counts_; }
    sim::Board& board() { return chip_.board(); }
    void close() { chip_.close(); }

private:
    static constexpr std::size_t packet_size = 64, status_size = 2;
    static constexpr std::size_t receive_buffer = 256;  // the FT232R's, towards the host

    Reply vendor(const Setup& setup);
    void set_modem(std::uint16_t value);
    void set_data(std::uint16_t value);
    void set_baud(std::uint32_t rate);
    std::uint8_t modem_status();
    void write_line_control();
    void receive();
    void take_received(std::vector<std::uint8_t>& packet);

    sim::FakeFt232r chip_;
    bool serial_board_;
    int base_;
    unsigned latency_ms_ = 16;
    bool dtr_ = false, rts_ = false, break_ = false;
    std::uint8_t frame_ = 0x03;  // the line control's frame bits: 8N1
    std::uint8_t last_pins_ = 0xFF;
    std::uint32_t rate_ = 0;             // as the divisor last set it; 0: never set
    std::deque<std::uint8_t> received_;  // what the target sent, for the host
    bool overrun_ = false;
    BusCounts counts_;
};

}  // namespace gadget
