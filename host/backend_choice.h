// Which backend a "port" setting (or, without one, the port base) asks for.
#pragma once

#include <optional>
#include <string>

#include "host/device_calls.h"
#include "host/result.h"

namespace host {

// ftdi_sim last: the port layer has a row for each kind, in this order.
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
// usable port is its failure (status 1), saying what to write instead.
Result<BackendChoice> choose_backend(const std::string& port, int base, DeviceCalls& calls = system_calls(),
                                     int verbose = 0);

// The same choice, made silently, for checks of lp_cfg before any port is
// opened; nothing when choose_backend would refuse.
std::optional<BackendChoice> intended_backend(const std::string& port, int base, DeviceCalls& calls = system_calls());

// Whether a UART's registers stand behind the port's slots. A gpiochip's
// lines, or an FTDI chip in bit-bang mode, are no serial port, whatever base
// lp_cfg gives.
bool has_uart_registers(BackendKind kind);

}  // namespace host
