// The file loaders and the serial relay that cobrin's options hand their work to.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int format_hex8 = 0;
constexpr int format_hex16 = 1;

void programIntel(std::FILE* f, int format);
void programPicTools(std::FILE* f);
void handleSerial(std::uint16_t speed);
