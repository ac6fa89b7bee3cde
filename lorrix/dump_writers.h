// Reading one memory area of a PIC and printing it on standard output, as
// pictools lines or Intel hex records.
#pragma once

#include <cstdint>

extern std::int16_t format;    // 0 hex8, 1 hex16, 2 pictools
extern std::uint16_t buf[16];  // the words of the line or record being gathered
extern const char* const xtal_names[4];

constexpr std::int16_t format_pictools = 2;

void dump_buf(std::uint16_t count);
void dumpProg(std::uint16_t start, std::uint16_t end);
void dumpData(std::uint16_t start, std::uint16_t end);
void dumpCfg();
void dumphexProg(std::uint16_t start, std::uint16_t end);
void dumphexData(std::uint16_t start);
void dumphexCfg(bool ids, bool fuses);
