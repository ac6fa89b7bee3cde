/*
 * Answers the host's control requests and moves bulk bytes to and from a simulated chip. In
 * bit-bang mode take_out() hands bytes to the chip and in_packet() carries its samples back; in
 * serial mode outgoing bytes are only counted, and in_packet() carries what the board's UART
 * received. catch_up() brings the board's clock to real time and comes before a control request or
 * an OUT packet. The last sample, the frame and the break are remembered, as later replies and
 * register writes are built from them.
 */
#include "gadget/ft232r_device.h"

#include <algorithm>

#include "gadget/ftdi_requests.h"
#include "host/uart_registers.h"

namespace gadget {

namespace {

// The mask drops the direction bit, so 0x40 (to the device) and 0xC0 (to the host) both count as
// vendor requests.
constexpr std::uint8_t vendor_type = 0x40, type_mask = 0x60;

// The bit-bang pins that carry the modem inputs, each active low: CTS# (D3),
// DSR# (D5), DCD# (D6), RI# (D7).
std::uint8_t modem_bits_of_pins(std::uint8_t pins)
{
    std::uint8_t bits = 0;
    if (!(pins & 0x08))
        bits |= uart::msr_cts;
    if (!(pins & 0x20))
        bits |= uart::msr_dsr;
    if (!(pins & 0x80))
        bits |= uart::msr_ri;
    if (!(pins & 0x40))
        bits |= uart::msr_dcd;
    return bits;
}

Reply bytes(std::initializer_list<std::uint8_t> data) { return {false, data}; }

}  // namespace

Ft232rDevice::Ft232rDevice(std::unique_ptr<sim::Board> board, bool serial_board, int base)
    : chip_(std::move(board)),
      serial_board_(serial_board),
      base_(base)
{
    if (serial_board_) {
        write_line_control();
        chip_.board().out(base_ + uart::mcr, 0);
    }
}

Reply Ft232rDevice::control(const Setup& setup)
{
    ++counts_.control;
    if ((setup.request_type & type_mask) != vendor_type)
        return {true, {}};
    Reply reply = vendor(setup);
    if (reply.data.size() > setup.length)
        reply.data.resize(setup.length);
    return reply;
}

// Requests the chip has no use for here (flow control, event and error
// characters) are taken as it takes them: acknowledged.
Reply Ft232rDevice::vendor(const Setup& setup)
{
    switch (setup.request) {
    case request::reset:
        if (setup.value == reset_sio || setup.value == purge_from_host)
            chip_.purge_from_host();
        if (setup.value == reset_sio || setup.value == purge_to_host)
            chip_.purge_read_back();
        return {};
    case request::modem_ctrl: set_modem(setup.value); return {};
    case request::set_baud_rate: set_baud(divisor_rate(setup.value, setup.index)); return {};
    case request::set_data: set_data(setup.value); return {};
    case request::get_modem_status:
        return bytes({static_cast<std::uint8_t>(modem_status_base | modem_status()), line_status_idle});
    // At least 1 ms: the bulk IN thread waits this long for a full packet, and 0 would make it
    // send without a pause.
    case request::set_latency_timer: latency_ms_ = std::max(1u, setup.value & 0xFFu); return {};
    case request::get_latency_timer: return bytes({static_cast<std::uint8_t>(latency_ms_)});
    case request::set_bitmode:
        chip_.set_bitmode(static_cast<std::uint8_t>(setup.value), static_cast<std::uint8_t>(setup.value >> 8));
        return {};
    // In bit-bang mode the answer is the last sample a bulk IN packet has carried, 0xFF before the
    // first.
    case request::read_pins: return bytes({serial_mode() ? chip_.pin_levels() : last_pins_});
    case request::read_eeprom:
        // A blank configuration: no CBUS pin is a GPIO, so ftdi_sio adds no gpiochip.
        return bytes({0, 0});
    case request::set_flow_ctrl:
    case request::set_event_char:
    case request::set_error_char: return {};
    default: return {true, {}};
    }
}

void Ft232rDevice::set_modem(std::uint16_t value)
{
    // 0x0101 turns DTR on and leaves RTS alone, 0x0100 turns DTR off, and 0x0001 changes nothing.
    if (value & (modem_dtr << 8))
        dtr_ = (value & modem_dtr) != 0;
    if (value & (modem_rts << 8))
        rts_ = (value & modem_rts) != 0;
    chip_.set_modem_lines(dtr_, rts_);
    if (serial_board_)
        chip_.board().out(base_ + uart::mcr,
                          static_cast<std::uint8_t>((dtr_ ? uart::mcr_dtr : 0) | (rts_ ? uart::mcr_rts : 0)));
}

// Data bits (7 or 8), parity (none, odd, even, mark, space), stop bits (1,
// 1.5, 2) and the break.
void Ft232rDevice::set_data(std::uint16_t value)
{
    unsigned data_bits = value & 0xFFu;
    unsigned parity = (value >> 8) & 0x07u;
    unsigned stop = (value >> 11) & 0x03u;
    // Clamping first keeps the subtraction from wrapping below 0. Value 0x1107 gives 7 data bits
    // (code 2) with the parity and two-stop-bit flags set.
    frame_ = static_cast<std::uint8_t>(((std::clamp(data_bits, 5u, 8u) - 5) & uart::lcr_word_length) |
                                       (stop ? uart::lcr_two_stop_bits : 0) | (parity ? uart::lcr_parity : 0));
    break_ = (value & data_break) != 0;
    chip_.set_break(break_);
    if (serial_board_)
        write_line_control();
}

void Ft232rDevice::write_line_control()
{
    chip_.board().out(base_ + uart::lcr, static_cast<std::uint8_t>(frame_ | (break_ ? uart::lcr_break : 0)));
}

// The rate is the chip's clock for bit-bang; in serial mode on a serial-port
// board it also sets the receiver's divisor, the nearest the PC's UART has.
void Ft232rDevice::set_baud(std::uint32_t rate)
{
    rate_ = rate;
    chip_.set_clock_rate(rate);
    if (!serial_board_ || rate == 0)
        return;
    // Half the rate is added to round to the nearest divisor; a rate far above the clock would
    // give 0, hence the minimum of 1.
    unsigned divisor = std::max(1u, (uart::clock_rate + rate / 2) / rate);
    sim::Board& board = chip_.board();
    // The divisor latch bit swaps the divisor bytes in for the UART's data registers, so
    // write_line_control() must clear it afterwards or receive() would read the divisor.
    board.out(base_ + uart::lcr, static_cast<std::uint8_t>(frame_ | uart::lcr_dlab | (break_ ? uart::lcr_break : 0)));
    board.out(base_ + uart::dll, static_cast<std::uint8_t>(divisor));
    board.out(base_ + uart::dlm, static_cast<std::uint8_t>(divisor >> 8));
    write_line_control();
}

std::uint8_t Ft232rDevice::modem_status()
{
    // The register's low four bits are change flags; they are masked off because bit 0 of the
    // status byte has its own meaning.
    if (serial_board_)
        return static_cast<std::uint8_t>(chip_.board().in(base_ + uart::msr) & 0xF0);
    return modem_bits_of_pins(last_pins_);
}

// In serial mode the chip's receiver takes each byte as it arrives, as the
// board's UART holds one byte only: the time passes in steps of half a frame.
void Ft232rDevice::catch_up(std::uint64_t elapsed_ns)
{
    sim::Board& board = chip_.board();
    bool receiving = serial_mode() && serial_board_ && rate_ > 0;
    // Half of a ten-bit frame is five bit times, 520,833 ns at 9600 baud, so the UART is read
    // before a second byte can arrive.
    sim::BoardTime step = receiving ? 5'000'000'000ull / rate_ : elapsed_ns;
    while (board.now() < elapsed_ns) {
        board.busy_wait(std::min<sim::BoardTime>(step, elapsed_ns - board.now()));
        if (receiving)
            receive();
    }
}

void Ft232rDevice::receive()
{
    sim::Board& board = chip_.board();
    while (board.in(base_ + uart::lsr) & uart::lsr_data_ready) {
        // Reading the byte clears the ready flag, so it is read even when the queue is full;
        // otherwise the loop would not end. Bytes past 256 are dropped and reported as an overrun.
        std::uint8_t byte = board.in(base_ + uart::rbr);
        if (received_.size() < receive_buffer)
            received_.push_back(byte);
        else
            overrun_ = true;
    }
}

std::size_t Ft232rDevice::room() const { return serial_mode() ? 64 : chip_.room(); }

void Ft232rDevice::take_out(const std::uint8_t* bytes, std::size_t size)
{
    ++counts_.out_packets;
    counts_.out_bytes += size;
    if (!serial_mode() && size > 0)
        chip_.write(bytes, static_cast<int>(size));
}

bool Ft232rDevice::full_packet_waiting() const
{
    return (serial_mode() ? received_.size() : chip_.samples()) >= packet_size - status_size;
}

bool Ft232rDevice::in_flight() const { return !serial_mode() && !chip_.idle(); }

std::vector<std::uint8_t> Ft232rDevice::in_packet()
{
    // The status bytes are filled in last, because the modem lines can come from the newest sample
    // and the overrun from the read below.
    std::vector<std::uint8_t> packet(status_size);
    packet.reserve(packet_size);
    if (serial_mode()) {
        if (serial_board_)
            take_received(packet);
    } else {
        std::uint8_t samples[packet_size - status_size];
        int n = chip_.read(samples, static_cast<int>(sizeof samples));
        packet.insert(packet.end(), samples, samples + n);
        if (n > 0)
            last_pins_ = samples[n - 1];
    }
    packet[0] = static_cast<std::uint8_t>(modem_status_base | modem_status());
    packet[1] = static_cast<std::uint8_t>(line_status_idle | (overrun_ ? line_status_overrun : 0));
    overrun_ = false;
    ++counts_.in_packets;
    counts_.in_bytes += packet.size();
    if (packet.size() < packet_size)
        ++counts_.in_short;
    return packet;
}

// The packet already holds its two status bytes, so at most 62 are added: of 70 waiting bytes, 8
// stay for the next one.
void Ft232rDevice::take_received(std::vector<std::uint8_t>& packet)
{
    receive();
    for (; packet.size() < packet_size && !received_.empty(); received_.pop_front())
        packet.push_back(received_.front());
}

// The bulk IN thread holds a packet back until real time reaches this.
sim::BoardTime Ft232rDevice::now() const { return chip_.board().now(); }

}  // namespace gadget
