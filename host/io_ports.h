// Byte access to the programmer's port registers, through the backend chosen
// when the connection opens.
#pragma once

#include <string>

#include "host/backend.h"
#include "host/interrupt.h"
#include "host/owed_read.h"

// lp_cfg's "port": which backend reaches the board (empty: chosen from the base).
extern std::string p_port;
// Folder of the lp_cfg in use, with its final "/" (empty: the current folder);
// a board file named by "port = sim:FILE" is looked up from there.
extern std::string p_port_dir;

void open_io();
void close_io();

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
