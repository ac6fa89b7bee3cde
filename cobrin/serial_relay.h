// cobrin -P: power the target, set the serial port's UART to the speed asked and
// show every byte the target sends, until an interrupt ends the run.
#pragma once

#include <cstdint>

#include "device/pic_driver.h"
#include "host/port.h"
#include "host/result.h"

// Once the UART is set up it relays until SIGINT or SIGTERM, then powers the
// target down: the run is over, and the options after -P were never meant to
// run. Without a serial port, or at a speed it cannot take, nothing starts.
enum class RelayEnd { not_started, stopped };
host::Result<RelayEnd> handleSerial(Programmer& prog, std::int16_t speed);

// What the relay keeps between the bytes it shows.
struct RelayState {
    std::int16_t cycle = 0;  // bytes received in this run; wraps like the 16-bit count it is
    bool line_open = false;  // the last character shown did not end a line
};

// The relay's steps, for tests: the UART written for divisor `d`, and the next
// byte received and shown (false when a stop was asked for first).
void program_uart(host::Port& port, int base, std::int32_t d);
bool relay_byte(host::Port& port, int base, RelayState& relay);
