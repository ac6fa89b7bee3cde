// lp_cfg's six pin keywords and the pin of the Wiring each sets, for messages that name
// the pins of a file.
#pragma once

#include <cstdint>

#include "pins/wiring.h"

struct PinKeyword {
    const char* keyword;
    std::int16_t Wiring::*pin;
};

inline const PinKeyword pin_keywords[] = {
    {"power", &Wiring::power}, {"mclr", &Wiring::mclr},       {"clock", &Wiring::clock},
    {"data", &Wiring::data},   {"clock_f", &Wiring::clock_f}, {"data_f", &Wiring::data_f},
};
