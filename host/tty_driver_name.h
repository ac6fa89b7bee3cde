// The kernel driver behind a tty device node, as sysfs names it.
#pragma once

#include <string>

namespace host {

// `device` may be a link such as /dev/serial/by-id/...: the tty is the node it
// leads to, and its driver the last part of the link NAME/device/driver under
// `sysfs_ttys`. "" when it cannot be told.
std::string tty_driver_name(const std::string& device, const std::string& sysfs_ttys = "/sys/class/tty");

}  // namespace host
