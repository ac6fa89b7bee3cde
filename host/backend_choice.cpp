#include "host/backend_choice.h"

#include <cstdio>
#include <vector>

#include "host/fail.h"
#include "host/ftdi_port.h"
#include "host/listed_parports.h"

namespace host {

namespace {

struct KnownBase {
    int base;
    BackendKind kind;
    const char* device;
};

// The usual addresses of PC parallel and serial ports, and the Linux devices
// that usually stand for them. Parallel ports are numbered as their drivers
// register them (Super-IO and PnP ports, then the ISA probe of 0x3BC, 0x378
// and 0x278 in that order, then PCI cards), so which number a base has only
// the kernel's list can tell; this table's parports are for a kernel that
// lists none.
constexpr KnownBase known_bases[] = {
    {0x378, BackendKind::ppdev, "/dev/parport0"}, {0x278, BackendKind::ppdev, "/dev/parport1"},
    {0x3BC, BackendKind::ppdev, "/dev/parport2"}, {0x3F8, BackendKind::tty, "/dev/ttyS0"},
    {0x2F8, BackendKind::tty, "/dev/ttyS1"},      {0x3E8, BackendKind::tty, "/dev/ttyS2"},
    {0x2E8, BackendKind::tty, "/dev/ttyS3"},
};

// A choice with the reason for it (for -v), or the reason there is none.
struct Reasoned {
    std::optional<BackendChoice> choice;
    std::string why;
};

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::string hex(unsigned long value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%lx", value);
    return text;
}

const KnownBase* known_base(int base)
{
    for (const KnownBase& known : known_bases)
        if (known.base == base)
            return &known;
    return nullptr;
}

Reasoned from_port_line(const std::string& port, int base)
{
    if (starts_with(port, "sim:"))
        return {BackendChoice{BackendKind::sim, port.substr(4), base}, ""};
    if (starts_with(port, "gpio-sim:"))
        return {BackendChoice{BackendKind::gpio_sim, port.substr(9), base}, ""};
    if (starts_with(port, "/dev/gpiochip"))
        return {BackendChoice{BackendKind::gpio, port, base}, ""};
    if (starts_with(port, "ftdi-sim:"))
        return {BackendChoice{BackendKind::ftdi_sim, port.substr(9), base}, ""};
    if (read_ftdi_port(port))
        return {BackendChoice{BackendKind::ftdi, port, base}, ""};
    if (starts_with(port, "ftdi"))
        return {std::nullopt, "unknown FTDI port \"" + port +
                                  "\" in lp_cfg; use ftdi, ftdi:VID:PID or ftdi:VID:PID:SERIAL (VID and PID in "
                                  "hexadecimal, as lsusb shows them), each with :A or :B for a dual chip's interface"};
    if (port == "io")
        return {BackendChoice{BackendKind::raw_io, "", base}, ""};
    if (starts_with(port, "/dev/parport"))
        return {BackendChoice{BackendKind::ppdev, port, base}, ""};
    if (starts_with(port, "/dev/"))
        return {BackendChoice{BackendKind::tty, port, base}, ""};
    return {std::nullopt,
            "unknown port \"" + port +
                "\" in lp_cfg; use sim:FILE, /dev/parportN, /dev/ttyXXX, /dev/gpiochipN, gpio-sim:FILE or io"};
}

// "parport0 at 0x3bc and parport1 at 0x278"
std::string listing(const std::vector<ListedParport>& ports)
{
    std::string text;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        if (i > 0)
            text += i + 1 == ports.size() ? " and " : ", ";
        text += ports[i].name() + " at " + hex(ports[i].base);
    }
    return text;
}

// "\"port = /dev/parport0\" or \"port = /dev/parport1\""
std::string port_lines(const std::vector<ListedParport>& ports)
{
    std::string text;
    for (const ListedParport& p : ports)
        text += (text.empty() ? "" : " or ") + ("\"port = " + p.device() + "\"");
    return text;
}

Reasoned from_listed_parports(int base, const KnownBase* known, DeviceCalls& calls)
{
    std::vector<ListedParport> ports = listed_parports(calls);
    for (const ListedParport& p : ports)
        if (p.base == static_cast<unsigned long>(base))
            return {BackendChoice{BackendKind::ppdev, p.device(), base}, "base " + hex(base) + " is " + p.name() +
                                                                             " (" + parport_sysctl + "/" + p.name() +
                                                                             "/base-addr): using " + p.device()};
    if (ports.empty() && known)
        return {BackendChoice{BackendKind::ppdev, known->device, base},
                std::string("no parallel ports listed in ") + parport_sysctl + " (no parport driver loaded): base " +
                    hex(base) + " taken as " + known->device + ", its usual name"};
    if (known)
        return {std::nullopt, "no parallel port at base " + hex(base) + ": the kernel lists " + listing(ports) + " (" +
                                  parport_sysctl + "); write the board's port in lp_cfg: " + port_lines(ports)};
    return {BackendChoice{BackendKind::raw_io, "", base},
            "base " + hex(base) + " is no parallel port the kernel lists" +
                (ports.empty() ? std::string() : " (" + listing(ports) + ")") +
                " and no usual port address: raw port I/O"};
}

Reasoned from_base(int base, DeviceCalls& calls)
{
    if (base == 0)
        return {BackendChoice{BackendKind::raw_io, "", base}, ""};  // refused when opened: nothing configured
    const KnownBase* known = known_base(base);
    if (known && known->kind == BackendKind::tty)
        return {BackendChoice{BackendKind::tty, known->device, base},
                "base " + hex(base) + " is the usual address of " + known->device + ": using it"};
    return from_listed_parports(base, known, calls);
}

Reasoned reasoned(const std::string& port, int base, DeviceCalls& calls)
{
    return port.empty() ? from_base(base, calls) : from_port_line(port, base);
}

}  // namespace

Result<BackendChoice> choose_backend(const std::string& port, int base, DeviceCalls& calls, int verbose)
{
    Reasoned r = reasoned(port, base, calls);
    if (!r.choice)
        return Failure{1, r.why};
    if (verbose && !r.why.empty())
        note(r.why);
    return *r.choice;
}

std::optional<BackendChoice> intended_backend(const std::string& port, int base, DeviceCalls& calls)
{
    return reasoned(port, base, calls).choice;
}

bool has_uart_registers(BackendKind kind)
{
    switch (kind) {
    case BackendKind::sim:
    case BackendKind::tty:
    case BackendKind::raw_io: return true;
    case BackendKind::ppdev:
    case BackendKind::gpio:
    case BackendKind::gpio_sim:
    case BackendKind::ftdi:
    case BackendKind::ftdi_sim: return false;
    }
    return false;
}

}  // namespace host
