// lp_cfg's pins as the port's lines: a register's bit on a port with registers,
// the bit-bang pin's own number on an FTDI chip or a gpiochip.
#include "pins/port_lines.h"

#include <gtest/gtest.h>

#include "host/line_mask.h"

namespace {

using host::line_bit;
using host::register_lines;

struct Case {
    const char* name;
    Wiring wiring;
    host::LineUse use;
};

Wiring wired(const char* port, std::int16_t in_use, std::initializer_list<std::int16_t> pins)
{
    Wiring w;
    w.port = port;
    w.base = 0x378;
    w.ports_in_use = in_use;
    std::int16_t* roles[] = {&w.power, &w.mclr, &w.clock, &w.data, &w.clock_f, &w.data_f};
    std::size_t i = 0;
    for (std::int16_t pin : pins)
        *roles[i++] = pin;
    return w;
}

const Case cases[] = {
    // d0-d3, ack and ~busy: every line of data and status.
    {"parallel",
     wired("", 0x03, {0, 1, 2, 3, 14, 0x40 | 15}),
     {register_lines(0) | register_lines(1), line_bit(14) | line_bit(15)}},
    // uniprogIV: TxD for supply and MCLR, DTR, RTS, CTS; the data register always counts.
    {"serial",
     wired("/dev/ttyS0", 0x59, {30, 30, 33, 32, -1, 52}),
     {register_lines(0) | register_lines(3) | register_lines(4) | register_lines(6), line_bit(52)}},
    // D0-D3 out, D4 sensed, inverted: the pins are the lines.
    {"ftdi", wired("ftdi", 0x20, {40, 41, 42, 43, -1, 0x40 | 44}), {0x1F, line_bit(4)}},
    // Data and its read-back on one gpio line.
    {"gpio", wired("/dev/gpiochip0", 0x21, {40, 41, 42, 43, -1, 43}), {0x0F, line_bit(3)}},
    // The simulated board has registers, whatever names its pins have.
    {"sim_with_bit_bang_names",
     wired("sim:board", 0x21, {40, 41, -1, -1, -1, 42}),
     {register_lines(0) | register_lines(5), line_bit(42)}},
};

TEST(PortLines, EachPortNumbersItsLinesItsOwnWay)
{
    for (const Case& c : cases)
        EXPECT_EQ(line_use(c.wiring), c.use) << c.name;
}

TEST(PortLines, APinOffTheBitBangSlotIsNoLineOfAnFtdiChip)
{
    EXPECT_EQ(port_line(0x40 | 45, true), 5);
    EXPECT_EQ(port_line(3, true), -1);
    EXPECT_EQ(port_line(0x40 | 15, false), 15);
    EXPECT_EQ(port_line(-1, false), -1);
}

}  // namespace
