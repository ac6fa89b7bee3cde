// What the tty backend must know of particular kernel drivers, named as sysfs
// names them (host/tty_driver_name.h): one row per driver that needs care.
#pragma once

#include <chrono>
#include <string>

namespace host {

struct TtyDriver {
    const char* name;
    // TIOCSBRK can succeed with a simulated break: TxD at space for a moment,
    // then idle again, where a board needs it held.
    bool may_simulate_break;
    // How long after an output change TIOCMGET can still answer the status
    // from before it (lp_cfg's sense_us, when set, stands in for it).
    std::chrono::microseconds sense_settle;
};

// The row for `name`; drivers without one need no care.
const TtyDriver& tty_driver(const std::string& name);

}  // namespace host
