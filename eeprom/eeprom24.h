// Filling, loading and dumping 24Cxx serial EEPROMs.
#pragma once

#include <cstdint>
#include <cstdio>

void ResetEE(std::uint16_t val);
void programEEIntel(std::FILE* f, int format);
// Writes bytes [start, end) of the EEPROM to standard output as Intel hex records.
void dumphexEEData(std::uint16_t start, std::uint16_t end, int format);
