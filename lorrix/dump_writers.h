// Reading one memory area of a PIC and printing it on standard output, as
// pictools lines or Intel hex records.
#pragma once

#include <cstdint>

#include "device/pic_driver.h"

constexpr std::int16_t format_pictools = 2;

// What the writers keep between the groups of words they print.
struct DumpWriter {
    std::int16_t format = 0;     // 0 hex8, 1 hex16, 2 pictools
    std::uint16_t buf[16] = {};  // the words of the line or record being gathered
};

void dump_buf(const DumpWriter& w, std::uint16_t count);
// Each reads its area with the PIC driver, from a fresh reset.
void dumpProg(Programmer& prog, DumpWriter& w, std::uint16_t start, std::uint16_t end);
void dumpData(Programmer& prog, DumpWriter& w, std::uint16_t start, std::uint16_t end);
// The T84 line, the ID words and the fuse lines: the caller has refused the
// parts a pictools file cannot describe.
void dumpCfg(Programmer& prog);
void dumphexProg(Programmer& prog, DumpWriter& w, std::uint16_t start, std::uint16_t end);
void dumphexData(Programmer& prog, DumpWriter& w, std::uint16_t start);
void dumphexCfg(Programmer& prog, const DumpWriter& w, bool ids, bool fuses);
