// A serial port as a tty (/dev/ttyS0, /dev/ttyUSB0, ...): the modem-control and
// break lines that a serial-port board hangs on, and the UART registers that the
// serial relay programs, mapped onto tty ioctls, termios and read().
#pragma once

#include <string>

#include "host/device_calls.h"
#include "port/device_refusal.h"
#include "port/port_use.h"

namespace host {

// Opens `device` for this process alone, in raw mode at its present speed.
// `base` is the I/O address of the UART's slot 0. A port whose driver cannot
// hold a break is refused when `use` drives TxD.
OpenResult open_tty(const std::string& device, int base, const PortUse& use, DeviceCalls& calls = system_calls());

}  // namespace host
