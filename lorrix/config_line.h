// With -v, a dump of the configuration word also tells it by its fields'
// names on the error stream, a line per word:
// "CONFIG1 0x3F72: FOSC=HS WDTE=OFF PWRTE=ON ...". Standard output is unchanged.
#pragma once

#include <cstdint>
#include <string>

#include "device/programmer.h"

// The line of one word, as written; "" when the row's word has no table.
std::string config_line(const chip_info& row, int word, std::uint16_t value);

// CONFIG1's line, and CONFIG2's (read from the chip) on a part that has one.
void note_config_fields(Programmer& prog, std::uint16_t config1);
