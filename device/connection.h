// Opening and closing the programmer connection, and the reset into programming mode.
#pragma once

#include <cstdint>

#include "device/programmer.h"
#include "host/result.h"

// How a power-up ends once MCLR rises. Into programming mode, clock and data stay
// low 100 us before anything clocks: the chip needs them low for 5 us once Vpp has
// arrived, and a board's Vpp switch takes microseconds to rise. Before a
// pass-through transfer tavrel holds 50 ms, untraced, as it always has: the
// transfer drops MCLR again to start the loader, and the chip's start-up does not
// depend on the hold.
struct PowerUp {
    unsigned long entry_hold_us;
    bool traced;  // the device traces tell of the capacitor's charge
};
inline constexpr PowerUp into_programming{100, true};
inline constexpr PowerUp before_pass_through{50000, false};

// Supply off, on again, and MCLR raised: the chip enters programming mode with its
// address counter at 0. On a board that resets by MCLR, a part that enters
// supply first, powered already, gets an MCLR pulse instead.
void power_and_reset(Programmer& p, const PowerUp& how = into_programming);

// A board whose lines do not read back as driven would program nothing, or a
// phantom chip: it ends the run, except at the bench console, which is there
// to find out why. The failure has said why on the error stream already.
enum class LoopbackFailure { ends_the_run, is_reported };
// Whether the opening finds out what is in the socket (and holds a row asked
// for against it), or leaves that to a program that looks again chip by chip:
// the row asked for is then taken as it is.
enum class Detection { settles_the_row, left_to_caller };
// A port that cannot be opened is returned as open_io refuses it.
host::Status progSetup(Programmer& p, LoopbackFailure on_failure = LoopbackFailure::ends_the_run,
                       Detection detection = Detection::settles_the_row);
// Powers the target down and closes the port; a trace the port could not write
// is returned (status 2), the connection closed all the same.
host::Status close_connection(Programmer& p);
// The name the closing has always had.
inline host::Status progShutdown(Programmer& p) { return close_connection(p); }

// MCLR low, a wait, then supply, clock and data low: the chip leaves programming
// mode before it loses power. `rewrite_all` writes every register whatever the
// shadow believes, for a run cut off at any point.
void lines_down(Programmer& p, bool rewrite_all);
