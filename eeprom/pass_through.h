// The pass-through link to a 24C16 behind a PIC that runs the loader.
#pragma once

#include <cstdint>

void programEEWrThru(int addr, int count, const std::uint8_t* buf);
void ReadThru(std::uint16_t addr, std::uint8_t* buf, int count);
