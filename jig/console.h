// The bench console: one command per line from standard input, each switching
// a line, clocking bits, or sending one PIC, I2C, pass-through or mm2 step.
#pragma once

#include "device/programmer.h"

// Reads and runs commands until "q", the end of input or a line that starts
// with a NUL byte.
void jig(Programmer& prog);
