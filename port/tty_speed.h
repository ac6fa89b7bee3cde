// Line settings of a tty in the kernel's own terms (termios2): the raw 8N1 mode
// the board's port runs in, and the speed a UART divisor asks for.
//
// <asm/termbits.h> and the C library's <termios.h> define the same names
// differently: a file that includes this one must not include <termios.h>.
#pragma once

#include <asm/termbits.h>

namespace host {

struct TtySpeed {
    unsigned rate;  // bit/s
    speed_t code;   // its B constant, or BOTHER for a rate the table lacks
};

// 115200 / divisor, rounded, as the standard B constant when there is one.
TtySpeed speed_for_divisor(unsigned divisor);
// The standard rate nearest to `rate`.
TtySpeed nearest_standard(unsigned rate);

// 8 data bits, no parity, one stop bit; no echo, no translation, no flow control
// (which would take RTS from the board), the modem's carrier ignored.
void make_raw(termios2& t);
void set_speed(termios2& t, const TtySpeed& speed);

}  // namespace host
