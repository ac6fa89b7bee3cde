// lp_cfg pins that two keywords may not share: two outputs on one pin drive
// against each other, and a sense pin on an output's pin reads back the host's
// own write instead of the target.
#pragma once

#include <array>
#include <iterator>
#include <optional>
#include <string>

#include "pins/pin_keywords.h"

// Where a pin keyword got its pin: the line, and the word on it that set the
// pin ("power", "rb7", "uniprogIV"); line 0: never set.
struct PinOrigin {
    int line = 0;
    std::string word;
};
using PinOrigins = std::array<PinOrigin, std::size(pin_keywords)>;

struct SharedPin {
    int line;  // the later of the two lines
    std::string what;
};

// The first pin shared where it may not be, read from the pins as they are now.
// Allowed: power and MCLR on one serial-port line (TxD, DTR or RTS; on an FTDI
// port the FT232R's TXD, RTS or DTR), as uniprogIV, br870 and br875 wire them,
// and data_f on data's gpio line (an open-drain line).
std::optional<SharedPin> shared_pin(const Wiring& wiring, const PinOrigins& origins);
