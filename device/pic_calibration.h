// The factory's calibration of the 12F629/675 and 16F630/676: the OSCCAL word
// (a RETLW at the last program word) and the bandgap bits of the configuration
// word. A bulk erase clears both, and a file's words for them are the file's,
// not this chip's: they are read before anything is erased or written, written
// back after an erase, and kept whatever a file says (unless -O).
#pragma once

#include <cstdint>

#include "device/programmer.h"

// Each is read once per run, from the chip as it was before the run touched it,
// going back to address 0 only when the counter is past the OSCCAL word.
void remember_osccal(Programmer& p);
// The OSCCAL word as a read of program memory found it on the way: remembered
// as remember_osccal would, unless it was already.
void take_osccal(Programmer& p, std::uint16_t osccal);
void remember_bandgap(Programmer& p);
void remember_calibration(Programmer& p);

// `asked` with the chip's bandgap bits in place of its own (unless -O), said on
// the error stream when they differ.
std::uint16_t with_kept_bandgap(Programmer& p, std::uint16_t asked);

// A file's word for the OSCCAL address is left out: said on the error stream
// when it differs from the chip's.
void skip_osccal_word(Programmer& p, std::uint16_t file_word);

// After an erase: the OSCCAL word written back (when it was a RETLW). Returns
// the cells that do not hold it.
int restore_osccal(Programmer& p);

// The configuration word of an erased chip, with the chip's bandgap bits.
std::uint16_t erased_config(const Programmer& p);
