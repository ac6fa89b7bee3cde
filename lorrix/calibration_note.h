// A part with the factory's oscillator calibration: its dump holds the OSCCAL
// word and the bandgap bits as the chip has them; one line says which they are.
#pragma once

#include "device/programmer.h"

// Nothing on a part without them, or after a failure.
void note_calibration(Programmer& prog);
