#include "host/tty_drivers.h"

namespace host {

namespace {

constexpr TtyDriver drivers[] = {
    // CH34x chips that fail a read of the break register (ch341_detect_quirks)
    // get a simulated break: ch341_simulate_break drops the rate to 46 bit/s
    // and sends one NUL, about 196 ms of space, and TIOCSBRK reports success.
    {"ch341-uart", true},
};

constexpr TtyDriver plain = {"", false};

}  // namespace

const TtyDriver& tty_driver(const std::string& name)
{
    for (const TtyDriver& d : drivers)
        if (name == d.name)
            return d;
    return plain;
}

}  // namespace host
