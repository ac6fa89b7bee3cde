// The registers of an 8250/16450 UART, as offsets from its base, and their bits.
#pragma once

#include <cstdint>

#include "host/register_slots.h"

namespace uart {

// Offsets. Slots 0 and 1 are the divisor latch while the line control's DLAB is set.
constexpr int rbr = 0;  // receive buffer (read); transmit holding (write)
constexpr int dll = 0;  // divisor latch, low byte
constexpr int ier = 1;  // interrupt enable
constexpr int dlm = 1;  // divisor latch, high byte
constexpr int lcr = host::line_control_slot;
constexpr int mcr = host::modem_control_slot;
constexpr int lsr = host::line_status_slot;
constexpr int msr = host::modem_status_slot;

// Line control.
constexpr std::uint8_t lcr_word_length = 0x03;  // 5 + value data bits
constexpr std::uint8_t lcr_two_stop_bits = 0x04;
constexpr std::uint8_t lcr_parity = 0x08;
constexpr std::uint8_t lcr_break = 0x40;  // holds TxD at space
constexpr std::uint8_t lcr_dlab = 0x80;
constexpr std::uint8_t lcr_8n1 = 0x03;

// Modem control.
constexpr std::uint8_t mcr_dtr = 0x01;
constexpr std::uint8_t mcr_rts = 0x02;

// Line status.
constexpr std::uint8_t lsr_data_ready = 0x01;
constexpr std::uint8_t lsr_overrun = 0x02;
constexpr std::uint8_t lsr_thr_empty = 0x20;
constexpr std::uint8_t lsr_transmitter_empty = 0x40;

// Modem status.
constexpr std::uint8_t msr_cts = 0x10;
constexpr std::uint8_t msr_dsr = 0x20;
constexpr std::uint8_t msr_ri = 0x40;
constexpr std::uint8_t msr_dcd = 0x80;

// The bit rate at divisor 1: the PC's 1.8432 MHz UART clock over 16.
constexpr unsigned clock_rate = 115200;

}  // namespace uart
