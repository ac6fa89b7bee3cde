// What the board's wiring asks of a serial port beyond its registers, as lp_cfg
// describes it.
#pragma once

namespace host {

struct PortUse {
    bool drives_txd = false;  // a configured pin is TxD: the port must hold a break
    int sense_us = -1;        // settle time before a modem-status sample; negative: the driver's own
};

}  // namespace host
