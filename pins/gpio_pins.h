// The GPIO lines lp_cfg names ("gpio17"). A pin number cannot hold a line
// offset, so each distinct line is given a bit of the lines slot, in the order
// the lines are first named; the GPIO backend maps those bits back onto lines.
#pragma once

#include <vector>

#include "host/gpio_lines.h"
#include "pins/wiring.h"

// Bits of the lines slot, and the highest line offset a name may give.
constexpr int gpio_line_bits = 8;
constexpr int gpio_max_line = 511;

// The bit of `line` in `wiring`, given now if the line is new; -1 when every
// bit is taken.
int gpio_bit(Wiring& wiring, int line);
// The bit `line` was given, or -1 when lp_cfg names no such line.
int known_gpio_bit(const Wiring& wiring, int line);
// The pin number of bit `bit` of the lines slot.
int gpio_pin(int bit);
// What lp_cfg's pins ask of each line, bit by bit: a line that is driven and
// sensed (data and data_f on one pin) is an open-drain output.
host::GpioLines gpio_line_use(const Wiring& wiring);
