#include "host/real_time.h"

#include <time.h>

#include <cerrno>

#include "host/interrupt.h"

namespace host {

namespace {

constexpr std::uint64_t ns_per_s = 1'000'000'000;
// Sleeping costs a wake-up that may come tens of microseconds late; shorter
// stretches spin on the clock instead.
constexpr std::uint64_t spin_below_ns = 1'000'000;

timespec as_timespec(std::uint64_t ns)
{
    return {static_cast<time_t>(ns / ns_per_s), static_cast<long>(ns % ns_per_s)};
}

}  // namespace

std::uint64_t monotonic_ns()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * ns_per_s + static_cast<std::uint64_t>(ts.tv_nsec);
}

void wait_until(std::uint64_t deadline_ns)
{
    std::uint64_t now = monotonic_ns();
    if (now + spin_below_ns <= deadline_ns) {
        timespec until = as_timespec(deadline_ns);
        // A signal waiting for this wait to end ends it now.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR && !interrupt_pending()) {
        }
        return;
    }
    while (now < deadline_ns)
        now = monotonic_ns();
}

}  // namespace host
