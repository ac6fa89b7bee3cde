#include "pins/port_pins.h"

#include <cstdint>
#include <optional>

#include "host/backend_choice.h"
#include "host/register_slots.h"
#include "pins/gpio_pins.h"
#include "pins/lp_cfg.h"
#include "pins/pin_keywords.h"
#include "pins/pin_names.h"
#include "pins/pin_number.h"

namespace {

using host::BackendKind;

bool on_lines_slot(int pin) { return slot_of(pin) == bit_bang_slot; }

// The pin's name as lp_cfg spells it.
std::string pin_name(const Wiring& w, int pin)
{
    int plain = pin & ~pin_inverted;
    std::string name;
    if (on_lines_slot(plain) && bit_of(plain) < static_cast<int>(w.gpio_lines.size()))
        name = "gpio" + std::to_string(w.gpio_lines[static_cast<std::size_t>(bit_of(plain))]);
    for (const sym_bit* b = symBits; b->name && name.empty(); ++b)
        if (b->value == plain)
            name = b->name;
    if (name.empty())
        name = "bit " + std::to_string(bit_of(plain)) + " of slot " + std::to_string(slot_of(plain));
    return std::string(pin & pin_inverted ? "!" : "") + name;
}

// "mclr = gpio17, clock = gpio27" for the pins that `picked` picks.
std::string listed_if(const Wiring& w, bool (*picked)(int pin))
{
    std::string pins;
    for (const PinKeyword& k : pin_keywords)
        if (w.*k.pin >= 0 && picked(w.*k.pin))
            pins += (pins.empty() ? "" : ", ") + (k.keyword + (" = " + pin_name(w, w.*k.pin)));
    return pins;
}

// The pins on (or off) the lines slot.
std::string listed(const Wiring& w, bool on_slot)
{
    return on_slot ? listed_if(w, on_lines_slot) : listed_if(w, [](int pin) { return !on_lines_slot(pin); });
}

// d0-d7, s0-s7, c0-c7: a parallel port's registers.
bool parallel_port_pin(int pin) { return slot_of(pin) <= host::control_slot; }

bool gpio_named(const Wiring& w) { return !w.gpio_lines.empty(); }

host::Failure refusal(const std::string& cfg, const std::string& pins, const std::string& port, const std::string& why)
{
    return {1, cfg + ": " + pins + " cannot work through " + port + ": " + why};
}

const char* const gpio_only =
    "a gpiochip has only its lines; name the line each is wired to as gpioN "
    "(gpioinfo lists them)";
const char* const ftdi_only =
    "an FTDI chip has only its bit-bang pins, D0-D7 (on an FT232R TXD RXD RTS CTS DTR "
    "DSR DCD RI); name the pins the board's lines are wired to";
const char* const serial_only =
    "these are a parallel port's pins, and a serial port has only its modem lines: "
    "TxD, DTR and RTS to drive, CTS to read; for a parallel-port board write its device "
    "(\"port = /dev/parport0\"), for a serial one its pins (or uniprogIV, br870, br875)";
const char* const gpio_lines_elsewhere =
    "these are a gpiochip's lines; write its device (\"port = /dev/gpiochip0\", "
    "gpiodetect lists them), or the port's own pins";
const char* const ftdi_pins_elsewhere =
    "these are an FTDI chip's bit-bang pins; for a board on one, write \"port = "
    "ftdi\" (or \"port = ftdi:VID:PID\")";

host::Status refuse_on_lines_port(const Wiring& w, const std::string& cfg, const std::string& port, bool gpio)
{
    if (std::string pins = listed(w, false); !pins.empty())
        return refusal(cfg, pins, port, gpio ? gpio_only : ftdi_only);
    // The other kind of lines-slot pins: all of them are the wrong ones.
    if (gpio ? w.bit_bang_named : gpio_named(w))
        return refusal(cfg, listed(w, true), port, gpio ? ftdi_pins_elsewhere : gpio_lines_elsewhere);
    return {};
}

}  // namespace

host::Status refuse_pins_the_port_lacks(const Wiring& w, const std::string& cfg, host::DeviceCalls& calls)
{
    if (gpio_named(w) && w.bit_bang_named)
        return host::Failure{1, cfg + ": " + listed(w, true) +
                                    " mix gpio lines and an FTDI chip's pins; a board is wired to one or the other"};
    std::optional<host::BackendChoice> choice = host::intended_backend(w.port, w.base & 0xFFFF, calls);
    if (!choice || choice->kind == BackendKind::sim)
        return {};
    switch (choice->kind) {
    case BackendKind::gpio:
    case BackendKind::gpio_sim: return refuse_on_lines_port(w, cfg, choice->device, true);
    case BackendKind::ftdi:
    case BackendKind::ftdi_sim: return refuse_on_lines_port(w, cfg, "\"port = " + w.port + "\"", false);
    default: break;
    }
    std::string device = choice->kind == BackendKind::raw_io ? "raw port I/O" : choice->device;
    if (std::string pins = listed(w, true); !pins.empty())
        return refusal(cfg, pins, device, gpio_named(w) ? gpio_lines_elsewhere : ftdi_pins_elsewhere);
    if (choice->kind != BackendKind::tty)
        return {};
    if (std::string pins = listed_if(w, parallel_port_pin); !pins.empty())
        return refusal(cfg, pins, device, serial_only);
    return {};
}
