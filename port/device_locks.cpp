#include "port/device_locks.h"

#include <filesystem>
#include <system_error>

namespace host {

namespace {

// The first interface is A: "ftdi" and "ftdi:...:A" reach the same one. A
// literal each: g++ 12's Release build takes "-" + a string for an overlapping copy.
const char* interface_suffix(const FtdiPort& port) { return port.interface == 2 ? "-B" : "-A"; }

}  // namespace

LockResult lock_ftdi(const FtdiPort& port, const std::string& text, const std::string& folder)
{
    std::string device = "the FTDI chip \"" + text + "\"";
    std::string side = interface_suffix(port);
    bool by_serial = !port.serial.empty();
    LockResult held;
    for (int product : port.products) {
        std::string name = "ftdi-" + usb_id(port.vendor, product) + side;
        LockResult one = lock_named(name, device, by_serial, folder);
        if (!one.refusal.empty())
            return one;
        held.lock.join(std::move(one.lock));
    }
    if (by_serial) {
        LockResult one = lock_named("ftdi-serial-" + port.serial + side, device, false, folder);
        if (!one.refusal.empty())
            return one;
        held.lock.join(std::move(one.lock));
    }
    return held;
}

LockResult lock_gpiochip(const std::string& device, const std::string& folder)
{
    std::error_code ec;
    std::filesystem::path chip = std::filesystem::weakly_canonical(device, ec);
    if (ec || chip.filename().empty())
        chip = device;
    return lock_named("gpio-" + chip.filename().string(), device, false, folder);
}

}  // namespace host
