// Byte access to the programmer's port registers, through the backend chosen
// when the connection opens.
#pragma once

#include "host/interrupt.h"
#include "host/port.h"

// A direct access (not the shadow's) comes after what the shadow has gathered.
inline void out_byte(host::Port& port, int address, unsigned char byte)
{
    port.run_gathered();
    port.settle_owed_read();
    host::PortCall call;
    port.backend().out(address, byte);
}

inline unsigned char in_byte(host::Port& port, int address)
{
    port.run_gathered();
    port.settle_owed_read();
    host::PortCall call;
    return port.backend().in(address);
}
