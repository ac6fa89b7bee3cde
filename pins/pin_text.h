// Reading a pin text ("!c0", "~ busy", "d3 d4"): pin names and
// inversion marks, the last name counting.
#pragma once

struct PinText {
    int pin = -1;               // pin number, or -1 when no name was given
    const char* bad = nullptr;  // where an unknown name starts, if any
};

// Pure: no message, no side effect.
PinText read_pin_text(const char* text);
