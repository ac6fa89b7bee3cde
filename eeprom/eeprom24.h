// Filling, loading and dumping 24Cxx serial EEPROMs.
#pragma once

#include <cstdint>
#include <cstdio>

void ResetEE(std::uint16_t val);
void programEEIntel(std::FILE* f, int format);
