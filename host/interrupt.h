// A signal while the programmer's port is open: the port call under way finishes,
// the target is powered down, and the run ends with status 128 + the signal.
#pragma once

#include <atomic>
#include <csignal>

namespace host {

using PowerDown = void (*)();

// From now on SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE power the target down
// with `power_down`, print "interrupted: target powered down" and end the run.
// The handler only notes the signal: the code it lands in may be half-way
// through changing what the power-down uses (a sequence growing its storage),
// so the run acts on it at its next port access, flush or wait. While the run
// waits for its input (awaited_input.h) it holds nothing of the kind, and the
// handler acts at once: `power_down` may run inside it. Arming again only
// replaces `power_down`.
void arm_interrupts(PowerDown power_down);
// The target is powered down and the port is about to be closed: a signal now
// waits until disarm_interrupts, so that the close is never cut in half.
void hold_interrupts();
// The target is down and the port closed. One signal that came while they were
// held ends the run as interrupted; from now on SIGINT, SIGTERM, SIGHUP and
// SIGQUIT end it at once with the same words (unless they were ignored before
// arming), so that no ending goes unsaid; SIGPIPE acts as it did before arming.
void disarm_interrupts();

// A signal came and waits for the port call under way to finish, or for the
// next port access, flush or wait.
bool interrupt_pending();
// Acts on a signal that came, unless a port call is under way: a point where
// nothing the power-down uses is half-changed. Inline: every flush asks it.
inline void stop_if_interrupted();

// The run ends another way with the port open (an error, a lost port): a signal
// during that power-down ends the run at once.
void powering_down();

// For a backend's loop that waits on its device for what may never come (the
// samples of a chip that stopped clocking): acts on a signal that came even
// inside the port call, which would otherwise never end.
void stop_now_if_interrupted();
// The run powers the target down on its way out (after a signal or an error):
// a wait on the device's answer is moot and stops, so that the lines go down as
// far as the device still takes writes.
bool powering_down_at_end();

namespace detail {
// The port calls under way, or awaiting_input while the run waits for its input.
// Atomic (and lock-free, so the handler may read it): two boards' runs on two
// threads count their calls in it at once.
extern std::atomic<int> port_calls;
constexpr int awaiting_input = -1;
extern volatile std::sig_atomic_t pending_signal;
[[noreturn]] void end_interrupted(int signal);
}  // namespace detail

// Brackets every call into the port backend, so that a signal never powers the
// target down in the middle of one: it is acted on when the outermost call is done.
class PortCall {
public:
    PortCall()
    {
        if (detail::port_calls == 0)
            stop_if_interrupted();
        ++detail::port_calls;
    }
    ~PortCall()
    {
        if (--detail::port_calls == 0 && detail::pending_signal)
            detail::end_interrupted(detail::pending_signal);
    }
    PortCall(const PortCall&) = delete;
    PortCall& operator=(const PortCall&) = delete;
};

inline void stop_if_interrupted()
{
    if (detail::pending_signal && detail::port_calls <= 0)
        detail::end_interrupted(detail::pending_signal);
}

}  // namespace host
