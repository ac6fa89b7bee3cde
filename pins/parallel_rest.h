// The register bytes that hold a parallel-port board's driven lines off, and
// what a claim through ppdev does to them before the first write.
#pragma once

#include <cstdint>
#include <string>

#include "pins/wiring.h"

// The byte of register `slot` (data or control) with every driven line
// (power, mclr, clock, data) off: an inverted pin's bit set, the rest clear.
std::uint8_t rest_byte(const Wiring& wiring, int slot);

// A ppdev claim writes the control byte the kernel keeps for a fresh opener,
// c2 and c3 set, a few microseconds before the programs can write their own.
// For a board with power or mclr on c2 or c3 that switches the line on, a
// warning saying so; empty for any other board.
std::string claim_pulse_warning(const Wiring& wiring, const std::string& device);
