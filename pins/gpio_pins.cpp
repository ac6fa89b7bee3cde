#include "pins/gpio_pins.h"

#include <algorithm>

#include "pins/pin_number.h"

int known_gpio_bit(const Wiring& wiring, int line)
{
    const std::vector<int>& lines = wiring.gpio_lines;
    auto at = std::find(lines.begin(), lines.end(), line);
    return at == lines.end() ? -1 : static_cast<int>(at - lines.begin());
}

int gpio_bit(Wiring& wiring, int line)
{
    if (int bit = known_gpio_bit(wiring, line); bit >= 0)
        return bit;
    std::vector<int>& lines = wiring.gpio_lines;
    if (static_cast<int>(lines.size()) == gpio_line_bits)
        return -1;
    lines.push_back(line);
    return static_cast<int>(lines.size()) - 1;
}

int gpio_pin(int bit) { return bit_bang_slot * 8 + bit; }

namespace {

struct Role {
    const char* name;
    std::int16_t Wiring::*pin;
    bool driven;
};

const Role roles[] = {
    {"power", &Wiring::power, true}, {"mclr", &Wiring::mclr, true},        {"clock", &Wiring::clock, true},
    {"data", &Wiring::data, true},   {"clock_f", &Wiring::clock_f, false}, {"data_f", &Wiring::data_f, false},
};

bool on_bit(int pin, int bit) { return pin >= 0 && slot_of(pin) == bit_bang_slot && bit_of(pin) == bit; }

}  // namespace

host::GpioLines gpio_line_use(const Wiring& wiring)
{
    const std::vector<int>& lines = wiring.gpio_lines;
    host::GpioLines use;
    for (std::size_t bit = 0; bit < lines.size(); ++bit) {
        host::GpioLine line{static_cast<unsigned>(lines[bit]), host::LineRequest::output, ""};
        bool driven = false, sensed = false;
        for (const Role& role : roles) {
            if (!on_bit(wiring.*role.pin, static_cast<int>(bit)))
                continue;
            line.roles += (line.roles.empty() ? "" : " and ") + std::string(role.name);
            (role.driven ? driven : sensed) = true;
            if (role.driven && (wiring.*role.pin & pin_inverted))
                line.rest = 1;  // off is high on an inverted pin
        }
        line.how = driven && sensed ? host::LineRequest::open_drain
                   : sensed         ? host::LineRequest::input
                                    : host::LineRequest::output;
        use.push_back(line);
    }
    return use;
}
