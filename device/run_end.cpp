#include "device/run_end.h"

#include <atomic>
#include <cstdlib>

#include "device/connection.h"
#include "host/backend.h"
#include "host/fail.h"
#include "host/interrupt.h"
#include "host/sequence.h"
#include "host/verbose.h"
#include "pins/lp_io.h"

namespace {

// The signal path's own: the connections open, which a signal handler or an exit
// powers down. Slots, not a container, so that the handler reads them as they are.
constexpr int open_slots = 8;
std::atomic<Programmer*> open_connections[open_slots];

// May run inside a signal handler: no traces, and the port is closed (settings
// restored, device released, the board's trace complete) but its backend is not
// freed.
void power_down(Programmer& p)
{
    verbose = 0;
    p.device_verbose = 0;
    p.i2c_debug = 0;
    lpb_abandon();
    lines_down(p, true);
    host::run_gathered();
    host::io_backend().close();
}

void power_down_now()
{
    for (auto& slot : open_connections)
        if (Programmer* p = slot.exchange(nullptr))
            power_down(*p);
}

void power_down_at_exit()
{
    bool any = false;
    for (auto& slot : open_connections)
        any = any || slot.load() != nullptr;
    if (!any)
        return;
    host::powering_down();
    power_down_now();
    // The run ends with its own status; a trace it could not write is still said.
    std::string unwritten = host::io_backend().close_failure();
    if (!unwritten.empty())
        host::note(unwritten);
}

void forget(Programmer& p)
{
    for (auto& slot : open_connections) {
        Programmer* expected = &p;
        slot.compare_exchange_strong(expected, nullptr);
    }
}

}  // namespace

void guard_connection(Programmer& p)
{
    static const bool registered = std::atexit(power_down_at_exit) == 0;
    (void)registered;
    forget(p);
    for (auto& slot : open_connections) {
        Programmer* expected = nullptr;
        if (slot.compare_exchange_strong(expected, &p))
            break;
    }
    host::arm_interrupts(power_down_now);
}

void connection_closed(Programmer& p)
{
    forget(p);
    for (auto& slot : open_connections)
        if (slot.load() != nullptr)
            return;
    host::disarm_interrupts();
}
