#include "pins/shared_pins.h"

#include <algorithm>

#include "host/register_slots.h"
#include "pins/gpio_pins.h"
#include "pins/lp_cfg.h"
#include "pins/pin_names.h"
#include "pins/pin_number.h"

namespace {

// pin_keywords' order: the outputs first, then the sense pins.
constexpr std::size_t power = 0, mclr = 1, data = 3, output_count = 4, data_f = 5;

int plain(const Wiring& w, std::size_t keyword) { return w.*pin_keywords[keyword].pin & ~pin_inverted; }

bool serial_line(const Wiring& w, int pin)
{
    int slot = slot_of(pin);
    if (slot == host::line_control_slot || slot == host::modem_control_slot)
        return true;
    return ftdi_port_named(w) && (pin == 40 || pin == 42 || pin == 44);  // TXD, RTS, DTR
}

bool gpio_line(const Wiring& w, int pin)
{
    return slot_of(pin) == bit_bang_slot && !w.gpio_lines.empty() && !w.bit_bang_named;
}

bool may_share(const Wiring& w, std::size_t a, std::size_t b)
{
    if (a == power && b == mclr)
        return serial_line(w, plain(w, a));
    return a == data && b == data_f && gpio_line(w, plain(w, a));
}

// "power (line 3)", "power (uniprogIV, line 3)"
std::string named(std::size_t keyword, const PinOrigins& origins)
{
    const PinOrigin& o = origins[keyword];
    std::string word = o.word == pin_keywords[keyword].keyword ? "" : o.word + ", ";
    return std::string(pin_keywords[keyword].keyword) + " (" + word + "line " + std::to_string(o.line) + ")";
}

std::string pin_text(const Wiring& w, int pin)
{
    const std::vector<int>& lines = w.gpio_lines;
    if (gpio_line(w, pin) && bit_of(pin) < static_cast<int>(lines.size()))
        return "gpio" + std::to_string(lines[static_cast<std::size_t>(bit_of(pin))]);
    for (const sym_bit* b = symBits; b->name; ++b)
        if (b->value == pin)
            return b->name;
    return "bit " + std::to_string(bit_of(pin)) + " of slot " + std::to_string(slot_of(pin));
}

// On the line that set the later of the two: "mclr = d0, the pin of power (line 2): ..."
SharedPin refusal(const Wiring& w, std::size_t a, std::size_t b, const PinOrigins& origins)
{
    bool b_later = origins[b].line >= origins[a].line;
    std::size_t later = b_later ? b : a, earlier = b_later ? a : b;
    std::string what = std::string(pin_keywords[later].keyword) + " = " + pin_text(w, plain(w, later)) +
                       ", the pin of " + named(earlier, origins);
    if (b < output_count)
        return {origins[later].line,
                what + ": two outputs on one pin drive against each other; wire each to a pin of its own"};
    return {origins[later].line, what +
                                     ": a sense pin on an output's pin reads back what the host writes, not the "
                                     "target; wire it to a pin of its own (only data_f may share data's pin, on a "
                                     "gpio line)"};
}

}  // namespace

std::optional<SharedPin> shared_pin(const Wiring& w, const PinOrigins& origins)
{
    for (std::size_t b = 1; b < origins.size(); ++b)
        for (std::size_t a = 0; a < b && a < output_count; ++a)
            if (w.*pin_keywords[a].pin >= 0 && w.*pin_keywords[b].pin >= 0 && plain(w, a) == plain(w, b) &&
                !may_share(w, a, b))
                return refusal(w, a, b, origins);
    return std::nullopt;
}
