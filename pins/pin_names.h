// The names a pin text may use, and the display names of the slots.
#pragma once

#include <cstdint>

struct sym_bit {
    const char* name;
    std::int16_t nameLen;
    std::int16_t value;  // pin number
};

// Searched in this order; ends with a row whose name is null.
extern const sym_bit symBits[];

extern const char* const typeNames[8];
