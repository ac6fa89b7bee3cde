// A pin number: register slot x 8 + bit, plus pin_inverted for a line whose
// level is the bit's opposite; -1 when no pin is assigned.
#pragma once

constexpr int pin_inverted = 0x40;

// The slot and bit a pin number names, whether inverted or not.
constexpr int slot_of(int pin) { return (pin / 8) % 8; }
constexpr int bit_of(int pin) { return pin % 8; }
