// What the low bits of a PIC row's configuration word mean to the -C letters
// and to a pictools file. The 16C84 and the 16F84 differ in the power-up
// timer's polarity and in the bits that protect the code; the numbered rows
// stand for either; the flash parts after them lay the word out otherwise.
#pragma once

#include <cstdint>

#include "device/chip_table.h"

enum class ConfigLayout : std::uint8_t {
    either_16x84,  // a 16C84 or a 16F84, which cannot be told apart
    pic16c84,      // bit 3 PWRTE (1: timer on), bit 4 alone protects
    pic16f84,      // bit 3 /PWRTE (0: timer on), bits 13:4 protect (all 0)
    own,           // a flash part's own layout
};

ConfigLayout config_layout(const chip_info& row);

// Whether a pictools file (its T84 line: the '84s) can describe the row's chip.
inline bool pictools_can_express(const chip_info& row) { return config_layout(row) != ConfigLayout::own; }
