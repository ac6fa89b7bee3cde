// Byte access to the programmer's port registers, through the backend chosen
// when the connection opens.
#pragma once

#include "host/backend.h"
#include "host/interrupt.h"
#include "host/owed_read.h"
#include "host/sequence.h"

// A direct access (not the shadow's) comes after what the shadow has gathered.
inline void out_byte(int port, unsigned char byte)
{
    host::run_gathered();
    host::settle_owed_read();
    host::PortCall call;
    host::io_backend().out(port, byte);
}

inline unsigned char in_byte(int port)
{
    host::run_gathered();
    host::settle_owed_read();
    host::PortCall call;
    return host::io_backend().in(port);
}
