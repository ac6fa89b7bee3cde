// FTDI's vendor requests on the control endpoint, as the kernel's ftdi_sio and
// libftdi send them, and the baud-rate divisor they carry.
#pragma once

#include <cstdint>

namespace gadget {

namespace request {
constexpr std::uint8_t reset = 0x00;  // value 0: the whole port; 1, 2: one buffer
constexpr std::uint8_t modem_ctrl = 0x01;
constexpr std::uint8_t set_flow_ctrl = 0x02;
constexpr std::uint8_t set_baud_rate = 0x03;
constexpr std::uint8_t set_data = 0x04;
constexpr std::uint8_t get_modem_status = 0x05;
constexpr std::uint8_t set_event_char = 0x06;
constexpr std::uint8_t set_error_char = 0x07;
constexpr std::uint8_t set_latency_timer = 0x09;
constexpr std::uint8_t get_latency_timer = 0x0A;
constexpr std::uint8_t set_bitmode = 0x0B;
constexpr std::uint8_t read_pins = 0x0C;
constexpr std::uint8_t read_eeprom = 0x90;
}  // namespace request

// The reset request's values.
constexpr std::uint16_t reset_sio = 0, purge_from_host = 1, purge_to_host = 2;

// Modem control: the levels in the low byte, which of them to change in the high one.
constexpr std::uint16_t modem_dtr = 0x01, modem_rts = 0x02;
// Data characteristics: the break in bit 14, beside the frame's bits.
constexpr std::uint16_t data_break = 1u << 14;

// Byte 0 of the status that heads every bulk IN packet: bit 0 always set, the
// modem lines in bits 4-7 (CTS, DSR, RI, DCD). Byte 1, the line status, with the
// transmitter empty.
constexpr std::uint8_t modem_status_base = 0x01;
constexpr std::uint8_t line_status_idle = 0x60;
constexpr std::uint8_t line_status_overrun = 0x02;

// What a divisor sets on an FT232R (3 MHz base): 14 bits of whole divisor in
// the value, a fraction in eighths coded in its top two bits and bit 0 of the
// index; 0 and 1 are 3 and 2 Mbaud.
std::uint32_t divisor_rate(std::uint16_t value, std::uint16_t index);

}  // namespace gadget
