// Cell-by-cell PIC programming: read, compare, program, verify.
#pragma once

#include <cstdint>

extern int read_w;               // cells read
extern int prog_w;               // cells programmed
extern int errors;
extern int verify;               // verify_force | verify_readback
extern std::int32_t picPC;       // mirror of the chip's address counter
extern std::uint8_t progUp;      // the connection is open
extern std::uint8_t fuses_done;  // -c/-C wrote the configuration word

constexpr int verify_force = 1;
constexpr int verify_readback = 2;

// Opens the connection on first use, then resets the chip (address counter 0).
void programInit();

void ResetPic();
void programID(const std::uint16_t id[4]);
void programFuse(std::uint16_t f);
