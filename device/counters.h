// What a programming run counts and how it checks, shared by the PIC and the
// 24Cxx operations and reported by the front end at the end.
#pragma once

extern int read_w;  // cells read for comparison
extern int prog_w;  // cells (PIC) or bytes (24Cxx) programmed
extern int errors;  // failed read-backs
extern int verify;  // verify_force | verify_readback

constexpr int verify_force = 1;
constexpr int verify_readback = 2;

void reset_counters();
