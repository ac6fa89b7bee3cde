#include "pins/gpio_port_pins.h"

#include <cstdint>
#include <optional>

#include "host/backend_choice.h"
#include "host/fail.h"
#include "host/register_slots.h"
#include "pins/gpio_pins.h"
#include "pins/lp_cfg.h"
#include "pins/lp_io.h"
#include "pins/pin_names.h"

namespace {

struct PinKeyword {
    const char* keyword;
    const std::int16_t* pin;
};

const PinKeyword pin_keywords[] = {
    {"power", &p_power}, {"mclr", &p_mclr},       {"clock", &p_clock},
    {"data", &p_data},   {"clock_f", &p_clock_f}, {"data_f", &p_data_f},
};

bool on_lines_slot(int pin) { return slot_of(pin) == host::lines_slot; }

// The pin's name as lp_cfg spells it.
std::string pin_name(int pin)
{
    int plain = pin & ~pin_inverted;
    std::string name;
    if (on_lines_slot(plain) && bit_of(plain) < static_cast<int>(gpio_lines().size()))
        name = "gpio" + std::to_string(gpio_lines()[static_cast<std::size_t>(bit_of(plain))]);
    for (const sym_bit* b = symBits; b->name && name.empty(); ++b)
        if (b->value == plain)
            name = b->name;
    return std::string(pin & pin_inverted ? "!" : "") + name;
}

// "mclr = gpio17, clock = gpio27" for the pins on (or off) the lines slot.
std::string listed(bool gpio)
{
    std::string pins;
    for (const PinKeyword& k : pin_keywords)
        if (*k.pin >= 0 && on_lines_slot(*k.pin) == gpio)
            pins += (pins.empty() ? "" : ", ") + (k.keyword + (" = " + pin_name(*k.pin)));
    return pins;
}

bool gpio_port(host::BackendKind kind) { return kind == host::BackendKind::gpio || kind == host::BackendKind::gpio_sim; }

}  // namespace

void refuse_pins_across_gpio(const std::string& cfg, host::DeviceCalls& calls)
{
    std::optional<host::BackendChoice> choice = host::intended_backend(port_setting(), lpb.base & 0xFFFF, calls);
    if (!choice || choice->kind == host::BackendKind::sim)
        return;
    std::string device = choice->kind == host::BackendKind::raw_io ? "raw port I/O" : choice->device;
    if (gpio_port(choice->kind)) {
        if (std::string pins = listed(false); !pins.empty())
            host::fail(1, cfg + ": " + pins + " cannot work through " + device +
                              ": a gpiochip has only its lines; name the line each is wired to as gpioN "
                              "(gpioinfo lists them)");
    } else if (std::string pins = listed(true); !pins.empty()) {
        host::fail(1, cfg + ": " + pins + " cannot work through " + device +
                          ": these are a gpiochip's lines; write its device (\"port = /dev/gpiochip0\", gpiodetect "
                          "lists them), or the port's own pins");
    }
}
