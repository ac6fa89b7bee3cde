// The check of a load over the pass-through link: once the whole file is written,
// the bytes it wrote are read back in one sequential read, and each page that
// differs is named as a verify names it. Every transfer over the link begins
// with a 100 ms prologue, so one read per page would add 100 ms per page.
#pragma once

#include <vector>

#include "device/programmer.h"

// What a load asked of each byte of the 24C16 behind the PIC, by address: the
// byte, or -1 for a byte it left alone.
using WantedBytes = std::vector<int>;

// Reads the written bytes back; returns the pages that do not hold them.
int verify_thru(Programmer& p, const WantedBytes& wanted);
