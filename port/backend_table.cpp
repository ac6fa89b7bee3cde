#include "port/backend_table.h"

#include <sys/stat.h>

#include <cstdio>
#include <iterator>

#include "host/fail.h"
#include "host/register_slots.h"
#include "host/result.h"
#include "host/uart_registers.h"
#include "pins/gpio_pins.h"
#include "pins/parallel_rest.h"
#include "pins/pin_number.h"
#include "pins/port_lines.h"
#include "port/device_locks.h"
#include "port/ftdi_backend.h"
#include "port/gpio_backend.h"
#include "port/libftdi_calls.h"
#include "port/libgpiod_calls.h"
#include "port/ppdev_backend.h"
#include "port/raw_io_backend.h"
#include "port/tty_backend.h"
#include "sim/board_file.h"
#include "sim/fake_ft232r.h"
#include "sim/gpio_sim.h"
#include "sim/open_board.h"

namespace port {

namespace {

using host::BackendKind;
using Backend = std::unique_ptr<host::PortBackend>;

// What a serial port must do for the board: TxD (the break, bit 6 of the line
// control slot) only when a configured pin is there; the sense settle time.
host::PortUse port_use(const Wiring& w)
{
    return {.drives_txd = (w.ports_in_use & (1 << uart::lcr)) != 0, .sense_us = w.sense_us};
}

// An FTDI chip drives the pins lp_cfg gives to supply, MCLR, clock and data;
// the others are its inputs.
std::uint8_t ftdi_outputs(const Wiring& w)
{
    unsigned outputs = 0;
    for (int pin : {w.power, w.mclr, w.clock, w.data})
        if (int line = port_line(pin, true); line >= 0)
            outputs |= 1u << line;
    return static_cast<std::uint8_t>(outputs);
}

// The outputs' off levels: high for an inverted pin.
std::uint8_t ftdi_rest(const Wiring& w)
{
    unsigned rest = 0;
    for (int pin : {w.power, w.mclr, w.clock, w.data})
        if (int line = port_line(pin, true); line >= 0 && (pin & pin_inverted))
            rest |= 1u << line;
    return static_cast<std::uint8_t>(rest);
}

// A backend of the kind's own type, as the port's opening takes it.
template <typename T>
host::Result<Backend> as_backend(host::Result<std::unique_ptr<T>> result)
{
    if (!result)
        return result.error();
    return Backend(std::move(*result));
}

host::Result<Backend> opened(host::OpenResult result)
{
    if (!result.backend)
        return host::Failure{1, result.refusal};
    return std::move(result.backend);
}

host::Result<host::PortLock> held(host::LockResult result)
{
    if (!result.refusal.empty())
        return host::Failure{1, result.refusal};
    return std::move(result.lock);
}

// A simulated board is held by its board file, and by its chip's image, which
// two board files may share, once the image is there. A new image (absent or
// empty) is not locked: it is made under another name and renamed into place,
// and a lock on the file it replaces would hold nothing.
host::Result<host::PortLock> held_board(const Opening& o)
{
    host::Result<sim::BoardConfig> config = sim::read_board_file(o.board, sim::host_setup(o.wiring));
    if (!config)
        return config.error();
    host::Result<host::PortLock> lock = held(host::lock_file(o.board, "the simulated board " + o.board));
    if (!lock)
        return lock;
    struct stat image_stat {};
    if (config->image.empty() || ::stat(config->image.c_str(), &image_stat) != 0 || !S_ISREG(image_stat.st_mode) ||
        image_stat.st_size == 0)
        return lock;
    host::Result<host::PortLock> image = held(host::lock_file(config->image, "the chip image " + config->image));
    if (!image)
        return image.error();
    lock->join(std::move(*image));
    return lock;
}

// Raw port I/O opens no device file: a lock file named by the base stands in.
host::Result<host::PortLock> held_raw_io(const Opening& o)
{
    char at[16];
    std::snprintf(at, sizeof at, "0x%X", static_cast<unsigned>(o.choice.base));
    return held(host::lock_named(std::string("io-") + at, std::string("the port at ") + at));
}

host::Result<host::PortLock> held_gpiochip(const Opening& o) { return held(host::lock_gpiochip(o.choice.device)); }

host::Result<host::PortLock> held_ftdi(const Opening& o)
{
    return held(host::lock_ftdi(*host::read_ftdi_port(o.choice.device), o.choice.device));
}

// The backend locks the device it opens.
host::Result<host::PortLock> locked_when_opened(const Opening&) { return host::PortLock{}; }

host::Result<Backend> open_sim(const Opening& o)
{
    return as_backend(sim::open_board(o.board, sim::host_setup(o.wiring), o.choice.base));
}

host::Result<Backend> open_ppdev(const Opening& o)
{
    if (std::string pulse = claim_pulse_warning(o.wiring, o.choice.device); o.verbose && !pulse.empty())
        host::note(pulse);
    host::ParallelRest rest{rest_byte(o.wiring, host::data_slot), rest_byte(o.wiring, host::control_slot)};
    return opened(host::open_ppdev(o.choice.device, o.choice.base, rest));
}

host::Result<Backend> open_tty(const Opening& o)
{
    return opened(host::open_tty(o.choice.device, o.choice.base, port_use(o.wiring)));
}

host::Result<Backend> open_raw_io(const Opening& o)
{
    if (o.choice.base == 0)
        return host::Failure{1,
                             "no port configured: lp_cfg has neither a \"port\" nor a \"base\" line "
                             "(for example \"port = /dev/parport0\" or \"base = 0x378\")"};
    return host::open_raw_io(o.choice.base);
}

host::Result<Backend> open_gpio(const Opening& o)
{
    return opened(
        host::open_gpio(o.choice.device, gpio_line_use(o.wiring), host::libgpiod_calls(), host::system_calls(), o.verbose));
}

host::Result<Backend> open_gpio_sim(const Opening& o)
{
    auto gpio_on = [&o](const std::string& device, std::unique_ptr<host::GpioCalls> chip) {
        return opened(host::open_gpio(device, gpio_line_use(o.wiring), std::move(chip), host::system_calls(), o.verbose));
    };
    return as_backend(
        sim::open_gpio_board(o.board, sim::host_setup(o.wiring), o.choice.base, gpio_line_use(o.wiring), gpio_on));
}

host::Result<Backend> open_ftdi(const Opening& o)
{
    return opened(host::open_ftdi(*host::read_ftdi_port(o.choice.device), o.choice.device, ftdi_outputs(o.wiring),
                                  host::libftdi_calls(), ftdi_rest(o.wiring), o.verbose));
}

host::Result<Backend> open_ftdi_sim(const Opening& o)
{
    host::Result<std::unique_ptr<sim::FakeFt232r>> chip =
        sim::open_fake_ft232r(o.board, sim::host_setup(o.wiring), o.choice.base);
    if (!chip)
        return chip.error();
    return opened(host::open_ftdi(*host::read_ftdi_port("ftdi"), o.wiring.port, ftdi_outputs(o.wiring),
                                  std::move(*chip), ftdi_rest(o.wiring), o.verbose));
}

// In the order of the kinds, which backend_row counts on.
constexpr BackendRow rows[] = {
    {BackendKind::sim, held_board, open_sim},         {BackendKind::ppdev, locked_when_opened, open_ppdev},
    {BackendKind::tty, locked_when_opened, open_tty}, {BackendKind::raw_io, held_raw_io, open_raw_io},
    {BackendKind::gpio, held_gpiochip, open_gpio},    {BackendKind::gpio_sim, held_board, open_gpio_sim},
    {BackendKind::ftdi, held_ftdi, open_ftdi},        {BackendKind::ftdi_sim, held_board, open_ftdi_sim},
};

constexpr bool in_kind_order()
{
    for (std::size_t i = 0; i < std::size(rows); ++i)
        if (rows[i].kind != static_cast<BackendKind>(i))
            return false;
    return std::size(rows) == static_cast<std::size_t>(BackendKind::ftdi_sim) + 1;
}
static_assert(in_kind_order(), "one row for each kind of port, in the order of the kinds");

}  // namespace

const BackendRow& backend_row(BackendKind kind) { return rows[static_cast<std::size_t>(kind)]; }

}  // namespace port
