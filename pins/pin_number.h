// A pin number: register slot x 8 + bit, plus pin_inverted for a line whose
// level is the bit's opposite; -1 when no pin is assigned. On a port with
// registers the slot is the register's offset; pins/port_lines.h makes a pin
// the port's line.
#pragma once

constexpr int pin_inverted = 0x40;

// The slot lp_cfg gives the pins that are no register's bits, the one no pin of
// a serial port is on: GPIO lines, each line named given a bit, or an FTDI
// chip's eight bit-bang pins D0-D7. The -v dump and the messages number them so.
constexpr int bit_bang_slot = 5;

// The slot and bit a pin number names, whether inverted or not.
constexpr int slot_of(int pin) { return (pin / 8) % 8; }
constexpr int bit_of(int pin) { return pin % 8; }
