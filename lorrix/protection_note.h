// A code-protected PIC reads as zeros: say so, once, before the dump shows them.
#pragma once

#include "device/pic_driver.h"

// Reads the configuration word after a fresh reset; when it shows code
// protection, a note on the error stream says what the zeros mean and how to
// clear the chip.
void note_code_protection(Programmer& prog);
