// Reading a pin specification ("!c0", "~ busy", "d3 d4"): pin names and
// inversion marks, the last name counting.
#pragma once

struct PinSpec {
    int pin = -1;              // pin number, or -1 when no name was given
    const char* bad = nullptr; // where an unknown name starts, if any
};

// Pure: no message, no side effect.
PinSpec read_pin_spec(const char* spec);
