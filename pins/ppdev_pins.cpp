#include "pins/ppdev_pins.h"

#include <cstdint>

#include "host/backend_choice.h"
#include "host/fail.h"
#include "pins/lp_cfg.h"
#include "pins/lp_io.h"

namespace {

struct PinKeyword {
    const char* keyword;
    const std::int16_t* pin;
};

const PinKeyword pin_keywords[] = {
    {"power", &p_power}, {"mclr", &p_mclr},       {"clock", &p_clock},
    {"data", &p_data},   {"clock_f", &p_clock_f}, {"data_f", &p_data_f},
};

constexpr int control_slot = 2;
constexpr int first_unreached_bit = 4;

// ppdev's PPWCONTROL goes to parport_pc's write_control, which keeps only
// STROBE, AUTOFD, INIT and SELECTIN (c0-c3) of the byte; a set bit 5 switches
// the data lines to input (data_reverse), and a clear one does not switch them
// back. read_control gives back only c0-c3, of its own copy.
bool unreached(int pin)
{
    if (pin < 0)
        return false;
    int plain = pin & ~pin_inverted;
    return plain / 8 == control_slot && plain % 8 >= first_unreached_bit;
}

std::string pin_name(int pin)
{
    return std::string(pin & pin_inverted ? "!" : "") + "c" + std::to_string(pin % 8);
}

}  // namespace

void refuse_pins_ppdev_cannot_reach(const std::string& cfg, host::DeviceCalls& calls)
{
    std::optional<host::BackendChoice> choice = host::intended_backend(p_port, lpb.base & 0xFFFF, calls);
    if (!choice || choice->kind != host::BackendKind::ppdev)
        return;
    std::string pins;
    for (const PinKeyword& k : pin_keywords)
        if (unreached(*k.pin))
            pins += (pins.empty() ? "" : ", ") + (k.keyword + (" = " + pin_name(*k.pin)));
    if (pins.empty())
        return;
    host::fail(1, cfg + ": " + pins + " cannot work through " + choice->device +
                      ": through ppdev the kernel's parallel-port driver writes and reads only c0-c3 of the "
                      "control register (it drops c4, c6 and c7, and c5 turns the data lines d0-d7 into "
                      "inputs); wire the board's line to one of d0-d7 or c0-c3 and change lp_cfg to match, "
                      "or write \"port = io\" for raw port access (root only)");
}
