#include "pins/ppdev_pins.h"

#include <cstdint>

#include "host/backend_choice.h"
#include "host/register_slots.h"
#include "pins/lp_cfg.h"
#include "pins/pin_keywords.h"
#include "pins/pin_names.h"
#include "pins/pin_number.h"

namespace {

constexpr int first_unreached_bit = 4;

// ppdev's PPWCONTROL goes to parport_pc's write_control, which keeps only
// STROBE, AUTOFD, INIT and SELECTIN (c0-c3) of the byte; a set bit 5 switches
// the data lines to input (data_reverse), and a clear one does not switch them
// back. read_control gives back only c0-c3, of its own copy.
bool dropped_control_bit(int plain)
{
    return slot_of(plain) == host::control_slot && bit_of(plain) >= first_unreached_bit;
}

// A parallel port has nothing past its control register: the serial-port pins
// (TxD, DTR, RTS, CTS) reach no line through it.
bool serial_port_pin(int plain) { return slot_of(plain) > host::control_slot; }

// The pin's name as lp_cfg spells it.
std::string pin_name(int pin)
{
    int plain = pin & ~pin_inverted;
    std::string name = "bit " + std::to_string(bit_of(plain)) + " of slot " + std::to_string(slot_of(plain));
    for (const sym_bit* b = symBits; b->name; ++b)
        if (b->value == plain) {
            name = b->name;
            break;
        }
    return std::string(pin & pin_inverted ? "!" : "") + name;
}

// "mclr = c5, clock = c7" for the pins that `unreached` picks.
std::string listed(const Wiring& w, bool (*unreached)(int))
{
    std::string pins;
    for (const PinKeyword& k : pin_keywords)
        if (w.*k.pin >= 0 && unreached(w.*k.pin & ~pin_inverted))
            pins += (pins.empty() ? "" : ", ") + (k.keyword + (" = " + pin_name(w.*k.pin)));
    return pins;
}

}  // namespace

host::Status refuse_pins_ppdev_cannot_reach(const Wiring& w, const std::string& cfg, host::DeviceCalls& calls)
{
    std::optional<host::BackendChoice> choice = host::intended_backend(w.port, w.base & 0xFFFF, calls);
    if (!choice || choice->kind != host::BackendKind::ppdev)
        return {};
    if (std::string pins = listed(w, serial_port_pin); !pins.empty())
        return host::Failure{
            1, cfg + ": " + pins + " cannot work through " + choice->device +
                   ": these are a serial port's lines, and a parallel port has only its data, status and "
                   "control registers; for a serial-port board write its device (\"port = /dev/ttyS0\" or "
                   "\"port = /dev/ttyUSB0\") and a COM base, for a parallel one its pins (d0-d7, c0-c3, "
                   "s3-s7)"};
    std::string pins = listed(w, dropped_control_bit);
    if (pins.empty())
        return {};
    return host::Failure{1, cfg + ": " + pins + " cannot work through " + choice->device +
                                ": through ppdev the kernel's parallel-port driver writes and reads only c0-c3 of the "
                                "control register (it drops c4, c6 and c7, and c5 turns the data lines d0-d7 into "
                                "inputs); wire the board's line to one of d0-d7 or c0-c3 and change lp_cfg to match, "
                                "or write \"port = io\" for raw port access (root only)"};
}
