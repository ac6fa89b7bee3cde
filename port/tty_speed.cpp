/*
 * Turns a UART divisor into a tty speed and edits termios2 settings in memory; nothing reaches the
 * port until the caller issues TCSETS2.
 */
#include "port/tty_speed.h"

#include <cstdlib>

#include "host/uart_registers.h"

namespace host {

namespace {

// The rates a tty takes by name, as 8250 divisors give them.
constexpr TtySpeed standard_rates[] = {
    {50, B50},       {75, B75},       {110, B110},     {150, B150},       {200, B200},   {300, B300},
    {600, B600},     {1200, B1200},   {1800, B1800},   {2400, B2400},     {4800, B4800}, {9600, B9600},
    {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
};

}  // namespace

TtySpeed speed_for_divisor(unsigned divisor)
{
    // Adding half the divisor rounds to nearest: 1048 gives 110, a named rate, where truncation
    // gives 109. The divisor must not be 0.
    unsigned rate = (uart::clock_rate + divisor / 2) / divisor;
    for (const TtySpeed& s : standard_rates)
        if (s.rate == rate)
            return s;
    return {rate, BOTHER};
}

TtySpeed nearest_standard(unsigned rate)
{
    const TtySpeed* best = &standard_rates[0];
    // Signed differences keep a lower rate from wrapping; on a tie the earlier, lower rate stays.
    for (const TtySpeed& s : standard_rates)
        if (std::labs(static_cast<long>(s.rate) - static_cast<long>(rate)) <
            std::labs(static_cast<long>(best->rate) - static_cast<long>(rate)))
            best = &s;
    return *best;
}

void make_raw(termios2& t)
{
    t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8 | CREAD | CLOCAL;
    // With VMIN at 0 an empty non-blocking read could return 0, which the tty backend takes for a
    // hang-up, instead of EAGAIN.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
}

void set_speed(termios2& t, const TtySpeed& speed)
{
    // The input speed follows the output speed when its own field is clear.
    t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    // With BOTHER the kernel takes the numeric rates below.
    t.c_cflag |= speed.code;
    t.c_ispeed = speed.rate;
    t.c_ospeed = speed.rate;
}

}  // namespace host
