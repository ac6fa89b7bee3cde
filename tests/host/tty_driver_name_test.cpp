#include "host/tty_driver_name.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// A /dev and a /sys/class/tty as the kernel lays them out for a CH340 adapter:
// the tty's device is the usb-serial port, whose driver is ch341-uart.
TEST(TtyDriverName, IsTheLastPartOfTheDriverLinkOfTheNodeALinkLeadsTo)
{
    support::ScratchDir dir;
    fs::create_directories(dir.file("sys/class/tty/ttyUSB0/device"));
    fs::create_directory_symlink("../../../../bus/usb-serial/drivers/ch341-uart",
                                 dir.file("sys/class/tty/ttyUSB0/device/driver"));
    std::string node = dir.write("dev/ttyUSB0", "");
    fs::create_directories(dir.file("dev/serial/by-id"));
    fs::create_symlink("../../ttyUSB0", dir.file("dev/serial/by-id/usb-1a86_USB_Serial-if00-port0"));
    dir.write("dev/ttyS0", "");
    std::string ttys = dir.file("sys/class/tty");

    EXPECT_EQ(host::tty_driver_name(node, ttys), "ch341-uart");
    EXPECT_EQ(host::tty_driver_name(dir.file("dev/serial/by-id/usb-1a86_USB_Serial-if00-port0"), ttys), "ch341-uart");
    EXPECT_EQ(host::tty_driver_name(dir.file("dev/ttyS0"), ttys), "") << "no sysfs entry";
    EXPECT_EQ(host::tty_driver_name(dir.file("dev/ttyUSB9"), ttys), "") << "no such node";
}

}  // namespace
