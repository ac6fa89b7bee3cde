#include "pins/bit_bang_pins.h"

#include <cstdint>

#include "host/fail.h"
#include "host/register_slots.h"
#include "pins/lp_cfg.h"
#include "pins/pin_names.h"
#include "pins/pin_number.h"

namespace {

struct PinKeyword {
    const char* keyword;
    const std::int16_t* pin;
};

const PinKeyword pin_keywords[] = {
    {"power", &p_power}, {"mclr", &p_mclr},       {"clock", &p_clock},
    {"data", &p_data},   {"clock_f", &p_clock_f}, {"data_f", &p_data_f},
};

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool on_bit_bang_slot(int pin) { return slot_of(pin) == host::bit_bang_slot; }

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

// "power = d0, mclr = c1" for the pins on (or off) the bit-bang slot.
std::string listed(bool on_slot)
{
    std::string pins;
    for (const PinKeyword& k : pin_keywords)
        if (*k.pin >= 0 && on_bit_bang_slot(*k.pin) == on_slot)
            pins += (pins.empty() ? "" : ", ") + (k.keyword + (" = " + pin_name(*k.pin)));
    return pins;
}

}  // namespace

void refuse_pins_off_the_bit_bang_port(const std::string& cfg)
{
    const std::string& port = port_setting();
    if (starts_with(port, "sim:"))
        return;  // the simulated board has every register
    bool ftdi = port == "ftdi" || starts_with(port, "ftdi:") || starts_with(port, "ftdi-sim:");
    if (ftdi) {
        if (std::string pins = listed(false); !pins.empty())
            host::fail(1, cfg + ": " + pins + " cannot work through \"port = " + port +
                              "\": an FTDI chip has only its bit-bang pins, D0-D7 (on an FT232R TXD RXD RTS CTS "
                              "DTR DSR DCD RI); name the pins the board's lines are wired to");
        return;
    }
    if (std::string pins = listed(true); !pins.empty())
        host::fail(1, cfg + ": " + pins + " cannot work through " + (port.empty() ? "the port of \"base\"" : port) +
                          ": these are an FTDI chip's bit-bang pins; for a board on one, write \"port = ftdi\" (or "
                          "\"port = ftdi:VID:PID\")");
}
