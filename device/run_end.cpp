#include "device/run_end.h"

#include <cstdlib>

#include "device/connection.h"
#include "device/i2c_master.h"
#include "host/backend.h"
#include "host/fail.h"
#include "host/interrupt.h"
#include "host/sequence.h"
#include "host/verbose.h"
#include "pins/lp_io.h"

namespace {

bool connection_open = false;

// May run inside a signal handler: no traces, and the port is closed (settings
// restored, device released, the board's trace complete) but its backend is not
// freed.
void power_down_now()
{
    connection_open = false;
    verbose = 0;
    device_verbose = 0;
    i2c_debug = 0;
    lpb_abandon();
    lines_down(true);
    host::run_gathered();
    host::io_backend().close();
}

void power_down_at_exit()
{
    if (!connection_open)
        return;
    host::powering_down();
    power_down_now();
    // The run ends with its own status; a trace it could not write is still said.
    std::string unwritten = host::io_backend().close_failure();
    if (!unwritten.empty())
        host::note(unwritten);
}

}  // namespace

void guard_connection()
{
    static bool registered = false;
    if (!registered)
        std::atexit(power_down_at_exit);
    registered = true;
    connection_open = true;
    host::arm_interrupts(power_down_now);
}

void connection_closed()
{
    connection_open = false;
    host::disarm_interrupts();
}
