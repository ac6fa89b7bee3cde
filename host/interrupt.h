// A signal while the programmer's port is open: the port call under way finishes,
// the target is powered down, and the run ends with status 128 + the signal.
#pragma once

#include <csignal>

namespace host {

using PowerDown = void (*)();

// From now on SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE power the target down
// with `power_down` (which may run inside the signal handler), print
// "interrupted: target powered down" and end the run. Arming again only
// replaces `power_down`.
void arm_interrupts(PowerDown power_down);
// The target is powered down and the port is about to be closed: a signal now
// waits until disarm_interrupts, so that the close is never cut in half.
void hold_interrupts();
// The signals act as they did before arming. One that came while they were held
// ends the run as interrupted (the target is down already).
void disarm_interrupts();

// A signal came during a port call and waits for the call to finish.
bool interrupt_pending();

// The run ends another way with the port open (an error, a lost port): a signal
// during that power-down ends the run at once.
void powering_down();

namespace detail {
extern volatile std::sig_atomic_t port_calls;
extern volatile std::sig_atomic_t pending_signal;
[[noreturn]] void end_interrupted(int signal);
}  // namespace detail

// Brackets every call into the port backend, so that a signal never powers the
// target down in the middle of one: it is acted on when the outermost call is done.
class PortCall {
public:
    PortCall() { detail::port_calls = detail::port_calls + 1; }
    ~PortCall()
    {
        detail::port_calls = detail::port_calls - 1;
        if (detail::port_calls == 0 && detail::pending_signal)
            detail::end_interrupted(detail::pending_signal);
    }
    PortCall(const PortCall&) = delete;
    PortCall& operator=(const PortCall&) = delete;
};

}  // namespace host
