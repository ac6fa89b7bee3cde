// The console's commands: each mode has its table, tried in order, each name
// over its own length (longer names before the shorter ones they begin with).
#pragma once

#include <cstdint>
#include <span>

#include "device/pic_driver.h"

struct Console {
    Programmer& prog;           // the board; the PIC mode's steps keep its counter
    std::int16_t gaddr = 0;     // next address of a pass-through "nrd"
    std::int16_t delval = 396;  // the mm2 link's bit delay
    bool quit = false;
};

using Handler = void (*)(Console&, const char* line);

// A command's result, printed unless the run failed on the way (the port gone,
// a wire error): then the console ends with that failure instead.
[[gnu::format(printf, 2, 3)]] void report(const Console& c, const char* format, ...);

struct Command {
    const char* name;
    Handler run;
};

// A PIC's or a 24Cxx's own steps, for the chip chosen with -T.
std::span<const Command> pic_commands();
std::span<const Command> i2c_commands();
// The pass-through and mm2 links, the clock, the settings: in both modes.
std::span<const Command> common_commands();

// Long enough for a step's programming cycle to end before the next line.
constexpr unsigned long settle_us = 20000;

void show_senses(Programmer& p);
