// The lock files of the devices that have no file of their own to lock: an
// FTDI chip (libusb opens it by its bus number) and a gpiochip (libgpiod keeps
// its descriptor to itself).
#pragma once

#include <string>

#include "host/ftdi_port.h"
#include "host/port_lock.h"

namespace host {

// Taken before the chip is opened, since opening one resets it. Without a
// serial number the program takes the first chip of each product: it holds
// each product's lock alone. With one, it shares the products' locks with the
// other chips named by serial and holds its serial's alone. `text` is the port
// as lp_cfg writes it.
LockResult lock_ftdi(const FtdiPort& port, const std::string& text, const std::string& folder = "");

// By the chip's name (gpiochip0), however lp_cfg reaches it.
LockResult lock_gpiochip(const std::string& device, const std::string& folder = "");

}  // namespace host
