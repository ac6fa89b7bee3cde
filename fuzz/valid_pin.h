// What a pin number may be: one of the named pins or a bit of the lines slot
// (a gpio line), inverted or not.
#pragma once

#include "pins/line_state.h"
#include "pins/pin_names.h"
#include "pins/pin_number.h"

namespace fuzz {

inline bool valid_pin(int pin)
{
    if (pin < 0 || (pin & ~(0x3F | pin_inverted)) != 0)
        return false;
    if (slot_of(pin) == bit_bang_slot)
        return true;  // a gpio line's bit
    for (const sym_bit* row = symBits; row->name; ++row)
        if (row->value == (pin & ~pin_inverted))
            return true;
    return false;
}

inline bool no_pin_or_valid(int pin) { return pin == -1 || valid_pin(pin); }

}  // namespace fuzz
