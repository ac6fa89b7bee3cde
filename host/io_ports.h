// Byte access to the programmer's port registers, through the backend chosen
// when the connection opens (one that has registers: the serial relay's UART).
#pragma once

#include "host/fail.h"
#include "host/interrupt.h"
#include "host/port.h"

namespace host {

// A port with lines only has nothing at a register address: asking for one is a
// fault of ours.
inline Registers& registers_of(Port& port)
{
    Registers* registers = port.backend().registers();
    if (!registers)
        fail(1, "internal error: a register access on a port that has no registers");
    return *registers;
}

}  // namespace host

// A direct access (not the line state's) comes after what the line state has gathered.
inline void out_byte(host::Port& port, int address, unsigned char byte)
{
    port.run_gathered();
    port.settle_owed_read();
    host::PortCall call;
    host::registers_of(port).out(address, byte);
}

inline unsigned char in_byte(host::Port& port, int address)
{
    port.run_gathered();
    port.settle_owed_read();
    host::PortCall call;
    return host::registers_of(port).in(address);
}
