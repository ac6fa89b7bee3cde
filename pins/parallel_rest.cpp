#include "pins/parallel_rest.h"

#include "host/register_slots.h"
#include "pins/pin_number.h"

namespace {

struct Driven {
    const char* keyword;
    std::int16_t Wiring::*pin;
    bool feeds_the_target;  // power or Vpp: a pulse on it is a pulse into the chip
};

constexpr Driven driven[] = {
    {"power", &Wiring::power, true},
    {"mclr", &Wiring::mclr, true},
    {"clock", &Wiring::clock, false},
    {"data", &Wiring::data, false},
};

// parport_pc's init_state: nInit (c2) and nSelectIn (c3) set, strobe and autofeed clear.
constexpr std::uint8_t claim_control = 0x0C;

bool on_slot(int pin, int slot) { return pin >= 0 && slot_of(pin) == slot; }

}  // namespace

std::uint8_t rest_byte(const Wiring& wiring, int slot)
{
    std::uint8_t byte = 0;
    for (const Driven& d : driven) {
        int pin = wiring.*d.pin;
        if (on_slot(pin, slot) && (pin & pin_inverted))
            byte |= static_cast<std::uint8_t>(1u << bit_of(pin));
    }
    return byte;
}

std::string claim_pulse_warning(const Wiring& wiring, const std::string& device)
{
    std::string lines;
    for (const Driven& d : driven) {
        int pin = wiring.*d.pin;
        if (!d.feeds_the_target || !on_slot(pin, host::control_slot) || (pin & pin_inverted))
            continue;
        if (claim_control & (1u << bit_of(pin)))
            lines += (lines.empty() ? "" : " and ") + std::string(d.keyword) + " = c" + std::to_string(bit_of(pin));
    }
    if (lines.empty())
        return "";
    return "warning: " + lines + ": claiming " + device +
           " sets c2 and c3 of the control register (the kernel's starting state) for a few microseconds before "
           "the first write turns the line off again, so the board's switch on that line pulses at every opening; "
           "wire power and mclr to d0-d7, c0 or c1 (or invert the line) if the target must never see it";
}
