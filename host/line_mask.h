// A set of a port's lines, one bit each: bit i is the port's line i. On a port
// with registers line i is bit i % 8 of the register at offset i / 8; on an
// FTDI chip line i is bit-bang pin Di; on a gpiochip, the i-th line lp_cfg names.
#pragma once

#include <cstdint>

namespace host {

using LineMask = std::uint64_t;

constexpr LineMask line_bit(int line) { return LineMask{1} << line; }

// The eight lines of the register at `offset`.
constexpr LineMask register_lines(int offset) { return LineMask{0xFF} << (8 * offset); }

}  // namespace host
