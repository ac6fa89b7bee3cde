#include "pins/gpio_pins.h"

#include <algorithm>

#include "host/register_slots.h"

namespace {

std::vector<int> lines;

}  // namespace

const std::vector<int>& gpio_lines() { return lines; }

int known_gpio_bit(int line)
{
    auto at = std::find(lines.begin(), lines.end(), line);
    return at == lines.end() ? -1 : static_cast<int>(at - lines.begin());
}

int gpio_bit(int line)
{
    if (int bit = known_gpio_bit(line); bit >= 0)
        return bit;
    if (static_cast<int>(lines.size()) == gpio_line_bits)
        return -1;
    lines.push_back(line);
    return static_cast<int>(lines.size()) - 1;
}

int gpio_pin(int bit) { return host::lines_slot * 8 + bit; }

void reset_gpio_lines() { lines.clear(); }
