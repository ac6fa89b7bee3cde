// The file loaders that cobrin's options hand their work to.
#pragma once

#include <cstdint>
#include <cstdio>

#include "eeprom/intel_hex.h"

void programIntel(std::FILE* f, int format);
void programPicTools(std::FILE* f);
