// The P, U, W and C lines of a pictools dump: each letter gives a bit as the
// chip holds it, and its comment what that bit does on the part, so that a
// reader is never told the opposite of what the chip does.
#pragma once

#include <cstdint>
#include <string>

#include "device/config_layout.h"

// `fuses` as read; `cp_bits` the row's code-protection bits.
std::string pictools_fuse_lines(ConfigLayout layout, std::uint16_t fuses, std::uint16_t cp_bits);
