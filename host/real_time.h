// The system's monotonic clock, and waits on it that never end early: a wait on
// real hardware may last longer than asked (other load, a slow loop), never shorter.
#pragma once

#include <cstdint>

namespace host {

std::uint64_t monotonic_ns();

// Returns once the monotonic clock has reached `deadline_ns`: sleeps through the
// long part of a wait and spins on the clock for the last stretch.
void wait_until(std::uint64_t deadline_ns);

}  // namespace host
