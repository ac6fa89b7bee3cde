#include "port/tty_drivers.h"

namespace host {

namespace {

using std::chrono::microseconds;

// Settle times. PL2303 and CH34x drivers answer TIOCMGET from a copy of the
// status that only the device's interrupt endpoint refreshes
// (pl2303_tiocmget, pl2303_read_int_callback; ch341_tiocmget,
// ch341_read_int_callback), polled at the interval the device's endpoint
// descriptor asks for (usb-serial.c: setup_port_interrupt_in). 2 ms allows
// for 1 ms, the shortest full-speed interval, and the transfer that changed
// the line; a device that asks for more needs lp_cfg's sense_us.
// CDC-ACM's copy changes only when the device sends a serial-state
// notification (acm_process_notification), polled at the descriptor's
// interval, or 16 frames when it gives 0 (acm_probe): 20 ms covers that.
// Its CTS follows nothing: acm_tty_tiocmget always reports it on.
// The rest need none: ftdi_sio and cp210x ask the chip on every TIOCMGET
// (ftdi_get_modem_status, cp210x_tiocmget), a UART's is its own register.
constexpr TtyDriver drivers[] = {
    // CH34x chips that fail a read of the break register (ch341_detect_quirks)
    // get a simulated break: ch341_simulate_break drops the rate to 46 bit/s
    // and sends one NUL, about 196 ms of space, and TIOCSBRK reports success.
    {"ch341-uart", true, microseconds(2000)},
    {"pl2303", false, microseconds(2000)},
    {"cdc_acm", false, microseconds(20000)},
};

constexpr TtyDriver plain = {"", false, microseconds(0)};

}  // namespace

const TtyDriver& tty_driver(const std::string& name)
{
    for (const TtyDriver& d : drivers)
        if (name == d.name)
            return d;
    return plain;
}

}  // namespace host
