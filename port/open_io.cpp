#include "port/open_io.h"

#include <cstdio>
#include <filesystem>

#include "host/backend_choice.h"
#include "host/device_locks.h"
#include "host/fail.h"
#include "host/ftdi_backend.h"
#include "host/gpio_backend.h"
#include "host/libgpiod_calls.h"
#include "host/register_slots.h"
#include "host/sequence.h"
#include "host/uart_registers.h"
#include "pins/cfg_search.h"
#include "pins/gpio_pins.h"
#include "pins/lp_cfg.h"
#include "pins/lp_io.h"
#include "sim/board_file.h"
#include "sim/fake_ft232r.h"
#include "sim/gpio_sim.h"
#include "sim/open_board.h"

namespace {

// The simulated board's wiring starts as lp_cfg describes it.
sim::HostSetup host_setup() { return {p_power, p_mclr, p_clock, p_data, p_clock_f, p_data_f, p_no_power_C4C8 > 0}; }

// What a serial port must do for the board: TxD (the break, bit 6 of the line
// control slot) only when a configured pin is there; the sense settle time.
host::PortUse port_use() { return {.drives_txd = (lpb.ports_in_use & (1 << uart::lcr)) != 0, .sense_us = p_sense_us}; }

// An FTDI chip drives the pins lp_cfg gives to supply, MCLR, clock and data;
// the others are its inputs.
std::uint8_t ftdi_outputs()
{
    unsigned outputs = 0;
    for (int pin : {p_power, p_mclr, p_clock, p_data})
        if (pin >= 0 && slot_of(pin) == host::lines_slot)
            outputs |= 1u << bit_of(pin);
    return static_cast<std::uint8_t>(outputs);
}

// The outputs' off levels: high for an inverted pin.
std::uint8_t ftdi_rest()
{
    unsigned rest = 0;
    for (int pin : {p_power, p_mclr, p_clock, p_data})
        if (pin >= 0 && slot_of(pin) == host::lines_slot && (pin & pin_inverted))
            rest |= 1u << bit_of(pin);
    return static_cast<std::uint8_t>(rest);
}

std::unique_ptr<host::PortBackend> opened(host::OpenResult result)
{
    if (!result.backend)
        host::fail(1, result.refusal);
    return std::move(result.backend);
}

std::string board_path(const std::string& file) { return !file.empty() && file[0] == '/' ? file : cfg_folder() + file; }

// Held from before the first line moves until the program ends; a second
// program is refused (status 1) with the holder's name.
host::PortLock held(host::LockResult result)
{
    if (!result.refusal.empty())
        host::fail(1, result.refusal);
    return std::move(result.lock);
}

// A simulated board is held by its board file, and by its chip's image, which
// two board files may share, once the image is there. A new image (absent or
// empty) is not locked: it is made under another name and renamed into place,
// and a lock on the file it replaces would hold nothing.
host::PortLock held_board(const std::string& file)
{
    sim::BoardConfig config = sim::read_board_file(file, host_setup());
    host::PortLock lock = held(host::lock_file(file, "the simulated board " + file));
    std::error_code no_image;
    if (!config.image.empty() && std::filesystem::file_size(config.image, no_image) > 0 && !no_image)
        lock.join(held(host::lock_file(config.image, "the chip image " + config.image)));
    return lock;
}

// Raw port I/O opens no device file: a lock file named by the base stands in.
host::PortLock held_raw_io(int base)
{
    char at[16];
    std::snprintf(at, sizeof at, "0x%X", static_cast<unsigned>(base));
    return held(host::lock_named(std::string("io-") + at, std::string("the port at ") + at));
}

// What keeps the port this program's alone, taken before it opens: opening a
// port can already move its lines (a reset FTDI chip, a rewritten image file).
host::PortLock port_lock(const host::BackendChoice& choice, const std::string& board, int base)
{
    switch (choice.kind) {
    case host::BackendKind::sim:
    case host::BackendKind::gpio_sim:
    case host::BackendKind::ftdi_sim: return held_board(board);
    case host::BackendKind::gpio: return held(host::lock_gpiochip(choice.device));
    case host::BackendKind::ftdi: return held(host::lock_ftdi(*host::read_ftdi_port(choice.device), choice.device));
    case host::BackendKind::raw_io: return held_raw_io(base);
    case host::BackendKind::ppdev:
    case host::BackendKind::tty: break;  // the backend locks the device it opens
    }
    return {};
}

std::unique_ptr<host::PortBackend> open_port(const host::BackendChoice& choice, const std::string& board, int base)
{
    if (choice.kind == host::BackendKind::sim)
        return sim::open_board(board, host_setup(), base);
    if (choice.kind == host::BackendKind::gpio_sim)
        return sim::open_gpio_board(board, host_setup(), base, gpio_line_use(),
                                    [base](const std::string& device, std::unique_ptr<host::GpioCalls> chip) {
                                        return opened(host::open_gpio(device, base, gpio_line_use(), std::move(chip)));
                                    });
    if (choice.kind == host::BackendKind::gpio)
        return opened(host::open_gpio(choice.device, base, gpio_line_use(), host::libgpiod_calls()));
    if (choice.kind == host::BackendKind::ftdi)
        return opened(host::open_ftdi(*host::read_ftdi_port(choice.device), choice.device, base, ftdi_outputs(),
                                      host::libftdi_calls(), ftdi_rest()));
    if (choice.kind == host::BackendKind::ftdi_sim)
        return opened(host::open_ftdi(*host::read_ftdi_port("ftdi"), port_setting(), base, ftdi_outputs(),
                                      sim::open_fake_ft232r(board, host_setup(), base), ftdi_rest()));
    return host::open_backend(choice, port_use());
}

}  // namespace

void open_io()
{
    // Opening again while open keeps the port: cobrin -P opens the connection
    // twice, and a second open of an exclusive device would be refused.
    if (host::backend_installed())
        return;
    int base = lpb.base & 0xFFFF;
    host::BackendChoice choice = host::choose_backend(port_setting(), base);
    std::string board = board_path(choice.device);
    host::PortLock lock = port_lock(choice, board, base);
    std::unique_ptr<host::PortBackend> backend = open_port(choice, board, base);
    backend->keep(std::move(lock));
    host::install_backend(std::move(backend));
}

void close_io()
{
    host::run_gathered();
    host::io_backend().close();
    std::string unwritten = host::io_backend().close_failure();
    host::remove_backend();
    if (!unwritten.empty())
        host::fail(2, unwritten);  // the target is down, as after a dump that cannot be written
}
