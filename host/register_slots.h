// The register slots a pin number names: offsets from the port's base. A
// parallel port has three registers; a serial port's 8250-type UART has eight,
// of which the board's lines use line control (the break on TxD), modem control
// (DTR, RTS) and modem status (CTS).
#pragma once

namespace host {

// A parallel port.
constexpr int data_slot = 0;
constexpr int status_slot = 1;  // read-only
constexpr int control_slot = 2;

// A serial port.
constexpr int line_control_slot = 3;
constexpr int modem_control_slot = 4;
constexpr int line_status_slot = 5;
constexpr int modem_status_slot = 6;  // read-only

// The registers a port has at most.
constexpr int slot_count = 8;

}  // namespace host
