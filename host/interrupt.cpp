#include "host/interrupt.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/progress.h"

namespace host {

namespace detail {
std::atomic<int> port_calls = 0;
static_assert(std::atomic<int>::is_always_lock_free);
volatile std::sig_atomic_t pending_signal = 0;
}  // namespace detail

namespace {

constexpr int caught[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
constexpr int caught_count = sizeof caught / sizeof caught[0];

struct sigaction before[caught_count];
bool armed = false;
bool held = false;
sigset_t mask_before;
PowerDown power_down_now = nullptr;
// What the run does on its way out with the port open: a second signal then
// ends it at once.
constexpr std::sig_atomic_t running = 0;
constexpr std::sig_atomic_t after_error = 1;
constexpr std::sig_atomic_t after_signal = 2;
volatile std::sig_atomic_t shutting_down = running;

// Only calls that are safe in a signal handler.
void say(const char* text) { (void)!::write(STDERR_FILENO, text, std::strlen(text)); }

void on_signal(int signal)
{
    if (shutting_down)
        ::_exit(128 + signal);  // a second signal: the user will not wait
    detail::pending_signal = signal;
    if (detail::port_calls == detail::awaiting_input)
        detail::end_interrupted(signal);
}

// Once every port is closed the target is down: a signal still ends the run
// saying so, as it would have a moment before, instead of silently. A closed
// pipe (SIGPIPE) ends it as it always has.
void on_signal_closed(int signal)
{
    progress_pause();
    say(program_invocation_short_name);
    say(": interrupted: target powered down\n");
    ::_exit(128 + signal);
}

void restore_actions()
{
    struct sigaction closed {};
    closed.sa_handler = on_signal_closed;
    sigemptyset(&closed.sa_mask);
    for (int i = 0; i < caught_count; ++i)
        if (caught[i] == SIGPIPE || before[i].sa_handler == SIG_IGN)
            sigaction(caught[i], &before[i], nullptr);
        else
            sigaction(caught[i], &closed, nullptr);
}

}  // namespace

namespace detail {

void end_interrupted(int signal)
{
    shutting_down = after_signal;
    pending_signal = 0;
    if (power_down_now)
        power_down_now();
    progress_pause();
    say(program_invocation_short_name);
    say(": interrupted: target powered down\n");
    ::_exit(128 + signal);
}

}  // namespace detail

void arm_interrupts(PowerDown power_down)
{
    power_down_now = power_down;
    if (armed)
        return;
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    // SA_NODEFER: a second signal reaches the handler while the first one powers down.
    action.sa_flags = SA_RESTART | SA_NODEFER;
    for (int i = 0; i < caught_count; ++i)
        sigaction(caught[i], &action, &before[i]);
    armed = true;
}

void hold_interrupts()
{
    if (!armed || held)
        return;
    stop_if_interrupted();  // one that came after the last port call
    sigset_t set;
    sigemptyset(&set);
    for (int signal : caught)
        sigaddset(&set, signal);
    sigprocmask(SIG_BLOCK, &set, &mask_before);
    held = true;
}

void disarm_interrupts()
{
    if (!armed)
        return;
    if (!held)
        stop_if_interrupted();
    restore_actions();
    armed = false;
    power_down_now = nullptr;
    if (!held)
        return;
    sigset_t pending;
    sigpending(&pending);
    for (int signal : caught)
        if (sigismember(&pending, signal)) {
            say(program_invocation_short_name);
            say(": interrupted: target powered down\n");
            ::_exit(128 + signal);
        }
    sigprocmask(SIG_SETMASK, &mask_before, nullptr);
    held = false;
}

bool interrupt_pending() { return detail::pending_signal != 0; }

void powering_down() { shutting_down = after_error; }

void stop_now_if_interrupted()
{
    if (detail::pending_signal)
        detail::end_interrupted(detail::pending_signal);
}

bool powering_down_at_end() { return shutting_down != running; }

}  // namespace host
