// The PIC16x84 driver: programming cell by cell (read, compare, program,
// verify), erasing, reading areas for a dump, and the bench console's single
// steps. The chip's facts come from its row (chip_p->pic).
#pragma once

#include <cstdint>
#include <functional>

#include "device/counters.h"

// What a run knows of the chip it drives; the program's main owns it.
struct PicSession {
    std::int32_t picPC = 0;   // mirror of the chip's address counter
    bool progUp = false;      // the connection is open
    bool fuses_done = false;  // -c/-C wrote the configuration word
};

// Opens the connection on first use, then resets the chip (address counter 0).
void programInit(PicSession& s);
// Resets the chip on a connection already open.
void restart(PicSession& s);

void jumpTo(PicSession& s, std::uint16_t addr);
// Each of these returns the cells it left not holding what was asked (in a
// compare-only run: the cells that differ).
int erase_chip(PicSession& s);
// Writes the ID words; words from `known` on keep what the chip holds.
int programID(PicSession& s, const std::uint16_t id[4], int known = 4);
int programFuse(PicSession& s, std::uint16_t f);
int programProg(PicSession& s, std::uint16_t addr, int count, const std::uint16_t* buf);
int programData(PicSession& s, std::uint16_t addr, int count, const std::uint16_t* buf);

// The erase under the name it has always had.
inline int ResetPic(PicSession& s) { return erase_chip(s); }

// Reading, each from a fresh reset. `take` gets the words read, a group of at
// most `group` at a time, as they come.
enum class PicArea { program, data };
using TakeWords = std::function<void(const std::uint16_t* words, int count)>;
void read_area(PicSession& s, PicArea area, std::uint16_t start, std::uint16_t end, int group, const TakeWords& take);
struct PicConfiguration {
    std::uint16_t id[4];
    std::uint16_t fuses;
};
PicConfiguration read_configuration(PicSession& s);
// The configuration word alone.
std::uint16_t read_fuses(PicSession& s);

// The bench console's steps, one frame each as the console has always sent them:
// the word at the counter, the counter one on, Load Configuration (data 0) and
// the word there, a word programmed at the counter and `settle_us` waited.
std::uint16_t step_read(PicSession& s);
void step_next(PicSession& s);
std::uint16_t step_configuration(PicSession& s);
void step_program(PicSession& s, std::uint16_t word, unsigned long settle_us);
