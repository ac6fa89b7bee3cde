// The pins an FTDI port has, and the ports its pins work on.
#pragma once

#include <string>

// An FTDI chip has only its eight bit-bang pins, and no other port has them
// (the simulated board aside): an lp_cfg pin that the port named cannot reach
// ends the program (status 1) naming the keywords and pins and what to write.
// `cfg` is the file the pins came from.
void refuse_pins_off_the_bit_bang_port(const std::string& cfg);
