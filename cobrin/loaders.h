// The file loaders and the serial relay that cobrin's options hand their work to.
#pragma once

#include <cstdint>
#include <cstdio>

#include "eeprom/intel_hex.h"

void programIntel(std::FILE* f, int format);
void programPicTools(std::FILE* f);
void handleSerial(std::uint16_t speed);
