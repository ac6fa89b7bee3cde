// What a programming run counts and how it checks, shared by the PIC and the
// 24Cxx operations and reported by the front end at the end.
#pragma once

extern int read_w;  // cells read for comparison
extern int prog_w;  // cells (PIC) or bytes (24Cxx) programmed
extern int errors;  // failed read-backs
extern int verify;  // verify_force | verify_readback | verify_compare_only

constexpr int verify_force = 1;
constexpr int verify_readback = 2;
constexpr int verify_compare_only = 4;  // read and compare every cell, write none

// A cell or page that does not hold what the file asks, in a compare-only run:
// named on the error stream and counted as failed.
inline bool comparing_only() { return verify & verify_compare_only; }

void reset_counters();
