// Byte access to the programmer's port registers, through the backend chosen
// when the connection opens.
#pragma once

#include "host/backend.h"
#include "host/interrupt.h"
#include "host/owed_read.h"

inline void out_byte(int port, unsigned char byte)
{
    host::settle_owed_read();
    host::PortCall call;
    host::io_backend().out(port, byte);
}

inline unsigned char in_byte(int port)
{
    host::settle_owed_read();
    host::PortCall call;
    return host::io_backend().in(port);
}
