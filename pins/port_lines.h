// lp_cfg's pin numbers as the port's lines (host/line_mask.h): on a port with
// registers a pin's slot and bit are its register and bit; on an FTDI chip or
// a gpiochip the pins of the bit-bang slot are the lines, by bit.
#pragma once

#include "host/line_use.h"
#include "pins/pin_number.h"
#include "pins/wiring.h"

// Whether the port lp_cfg names has lines and no registers: an FTDI chip or a
// gpiochip, real or simulated.
bool on_bit_bang_lines(const Wiring& wiring);

// The port's line for `pin`, inverted or not; -1 for no pin, or for one the
// port has no line for. Inline: each line written or sampled asks it.
inline int port_line(int pin, bool bit_bang)
{
    if (pin < 0)
        return -1;
    if (!bit_bang)
        return slot_of(pin) * 8 + bit_of(pin);
    return slot_of(pin) == bit_bang_slot ? bit_of(pin) : -1;
}

// The lines the board uses and senses: on a port with registers every line of
// each register a pin is in.
host::LineUse line_use(const Wiring& wiring);
