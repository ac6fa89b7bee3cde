#include "sim/uart.h"

#include "host/uart_registers.h"

namespace sim {

namespace {

constexpr BoardTime ns_per_s = 1'000'000'000;

}  // namespace

bool Uart::dlab() const { return lcr_ & uart::lcr_dlab; }

// Start bit, data bits, parity, stop bits, counted in half bits for the one and
// a half stop bits of 5-bit words.
BoardTime Uart::frame_ns() const
{
    unsigned data_bits = 5 + (lcr_ & uart::lcr_word_length);
    unsigned halves = 2 * (1 + data_bits + ((lcr_ & uart::lcr_parity) ? 1 : 0));
    halves += (lcr_ & uart::lcr_two_stop_bits) ? (data_bits == 5 ? 3 : 4) : 2;
    return halves * divisor_ * ns_per_s / (2 * uart::clock_rate);
}

void Uart::write(int slot, std::uint8_t byte, BoardTime now)
{
    if (slot == uart::dll && dlab()) {
        divisor_ = static_cast<std::uint16_t>((divisor_ & 0xFF00) | byte);
    } else if (slot == uart::dlm) {
        if (dlab())
            divisor_ = static_cast<std::uint16_t>((divisor_ & 0x00FF) | (byte << 8));
        else
            ier_ = byte;
    } else if (slot == uart::lcr) {
        bool programmed = dlab() && !(byte & uart::lcr_dlab) && divisor_ != 0;
        lcr_ = byte;
        // The target's first byte is under way from the moment the rate is set.
        if (programmed && !next_arrival_)
            next_arrival_ = now + frame_ns();
    }
}

std::uint8_t Uart::read(int slot)
{
    if (slot == uart::rbr) {
        if (dlab())
            return static_cast<std::uint8_t>(divisor_ & 0xFF);
        data_ready_ = false;
        return rbr_;
    }
    if (slot == uart::dlm)
        return dlab() ? static_cast<std::uint8_t>(divisor_ >> 8) : ier_;
    std::uint8_t lsr = uart::lsr_thr_empty | uart::lsr_transmitter_empty;
    if (data_ready_)
        lsr |= uart::lsr_data_ready;
    if (overrun_)
        lsr |= uart::lsr_overrun;
    overrun_ = false;  // reading the line status clears its error bits
    return lsr;
}

// A byte that arrives before the one in the buffer was read takes its place:
// the older byte is lost, and the line status shows the overrun.
void Uart::time_passed(BoardTime now)
{
    while (next_arrival_ && *next_arrival_ <= now && next_ < incoming_.size()) {
        overrun_ = overrun_ || data_ready_;
        rbr_ = incoming_[next_++];
        data_ready_ = true;
        *next_arrival_ += frame_ns();
    }
}

}  // namespace sim
