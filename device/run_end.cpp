#include "device/run_end.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "device/connection.h"
#include "host/backend.h"
#include "host/fail.h"
#include "host/interrupt.h"
#include "pins/line_state.h"

namespace {

// The signal path's own: the connections open, which a signal handler or an exit
// powers down. Slots, not a container, so that the handler reads them as they are.
constexpr int open_slots = 8;
std::atomic<Programmer*> open_connections[open_slots];
// Runs on other threads open and close their connections at the same time; the
// handlers are armed and disarmed by one at a time.
std::mutex arming;

// May run inside a signal handler: no traces, and the port is closed (settings
// restored, device released, the board's trace complete) but its backend is not
// freed.
void power_down(Programmer& p)
{
    p.verbose() = 0;
    p.device_verbose = 0;
    p.i2c_debug = 0;
    lpb_abandon(&p.lines);
    lines_down(p, true);
    p.lines.run_gathered();
    p.lines.backend().close();
}

void power_down_now()
{
    for (auto& slot : open_connections)
        if (Programmer* p = slot.exchange(nullptr))
            power_down(*p);
}

void power_down_at_exit()
{
    bool powering_down = false;
    for (auto& slot : open_connections) {
        Programmer* p = slot.exchange(nullptr);
        if (!p)
            continue;
        if (!powering_down)
            host::powering_down();
        powering_down = true;
        power_down(*p);
        // The run ends with its own status; a trace it could not write is still said.
        std::string unwritten = p->lines.backend().close_failure();
        if (!unwritten.empty())
            host::note(unwritten);
    }
}

void forget(Programmer& p)
{
    for (auto& slot : open_connections) {
        Programmer* expected = &p;
        slot.compare_exchange_strong(expected, nullptr);
    }
}

}  // namespace

Programmer::~Programmer() { forget(*this); }

void guard_connection(Programmer& p)
{
    std::lock_guard lock(arming);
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
    std::lock_guard lock(arming);
    forget(p);
    for (auto& slot : open_connections)
        if (slot.load() != nullptr)
            return;
    host::disarm_interrupts();
}
