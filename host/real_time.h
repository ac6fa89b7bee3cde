// The system's monotonic clock, and waits on it that never end early: a wait on
// real hardware may last longer than asked (other load, a slow loop), never shorter.
#pragma once

#include <cstdint>

namespace host {

std::uint64_t monotonic_ns();

// Returns once the monotonic clock has reached `deadline_ns`: sleeps through a long
// wait and spins on the clock through a short one. Only a signal that waits for a
// port call to finish ends it sooner.
void wait_until(std::uint64_t deadline_ns);

}  // namespace host
