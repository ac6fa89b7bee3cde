// Which backend a "port" setting (or, without one, the port base) asks for.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/backend.h"
#include "host/device_calls.h"
#include "host/port_use.h"

namespace host {

enum class BackendKind { sim, ppdev, tty, raw_io, gpio, gpio_sim, ftdi, ftdi_sim };

struct BackendChoice {
    BackendKind kind;
    std::string device;  // board file, /dev node, the "ftdi..." setting, or empty for raw I/O
    int base;            // the port base of lp_cfg
    bool operator==(const BackendChoice&) const = default;
};

// Without a "port" line, a parallel port's base names the parport the kernel
// lists at that address; a COM base names its /dev/ttyS; any other base, raw
// I/O. Under -v a note says which device and why. A setting that names no
// usable port ends the program (status 1) saying what to write instead.
BackendChoice choose_backend(const std::string& port, int base, DeviceCalls& calls = system_calls());

// The same choice, made silently and without ending the program, for checks
// of lp_cfg before any port is opened; nothing when choose_backend would refuse.
std::optional<BackendChoice> intended_backend(const std::string& port, int base, DeviceCalls& calls = system_calls());

// Whether a UART's registers stand behind the port's slots. A gpiochip's
// lines, or an FTDI chip in bit-bang mode, are no serial port, whatever base
// lp_cfg gives.
bool has_uart_registers(BackendKind kind);

// Opens a hardware backend; one that cannot be opened ends the program with a
// message that says why and what to do (status 1). The simulated board and the
// GPIO lines (which need lp_cfg's lines) are opened by the port layer itself.
std::unique_ptr<PortBackend> open_backend(const BackendChoice& choice, const PortUse& use);

}  // namespace host
