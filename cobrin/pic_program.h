// Cell-by-cell PIC programming: read, compare, program, verify.
#pragma once

#include <cstdint>

#include "device/counters.h"

extern std::int32_t picPC;       // mirror of the chip's address counter
extern std::uint8_t progUp;      // the connection is open
extern std::uint8_t fuses_done;  // -c/-C wrote the configuration word

// Opens the connection on first use, then resets the chip (address counter 0).
void programInit();

void jumpTo(std::uint16_t addr);
// Each of these returns the cells it left not holding what was asked (in a
// compare-only run: the cells that differ).
int ResetPic();
// Writes the ID words; words from `known` on keep what the chip holds.
int programID(const std::uint16_t id[4], int known = 4);
int programFuse(std::uint16_t f);
int programProg(std::uint16_t addr, int count, const std::uint16_t* buf);
int programData(std::uint16_t addr, int count, const std::uint16_t* buf);

// Counters, flags and the address mirror back to the start values (tests).
void reset_programming();
