// lp_cfg's six pin keywords and the variable each sets, for messages that name
// the pins of a file.
#pragma once

#include <cstdint>

#include "pins/lp_cfg.h"

struct PinKeyword {
    const char* keyword;
    const std::int16_t* pin;
};

inline const PinKeyword pin_keywords[] = {
    {"power", &p_power}, {"mclr", &p_mclr},       {"clock", &p_clock},
    {"data", &p_data},   {"clock_f", &p_clock_f}, {"data_f", &p_data_f},
};
