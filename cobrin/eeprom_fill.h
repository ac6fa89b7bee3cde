// -Z: fills a 24Cxx with one byte value, or with the address pattern.
#pragma once

#include <cstdint>

#include "device/programmer.h"

// Returns the pages that do not hold the fill. On a PIC nothing is written and
// the run ends with status 1 (-z is what clears a PIC); `probed` (the chip row
// came from the probe, not from -T) adds why a 24Cxx may have gone unseen.
int fill_eeprom(Programmer& prog, std::uint16_t value, bool probed);
