// The console's help text: the commands of both modes around those of the mode
// the chip in the board gives (PIC or I2C).
#pragma once

void print_help(bool pic_mode);
