#include "host/io_ports.h"

#include "host/backend_choice.h"
#include "pins/lp_io.h"

std::string p_port;
std::string p_port_dir;

void open_io()
{
    host::install_backend(host::open_backend(host::choose_backend(p_port, lpb.base & 0xFFFF), p_port_dir));
}

void close_io()
{
    host::io_backend().close();
    host::remove_backend();
}
