#include "port/device_refusal.h"

#include <cerrno>
#include <cstring>

#include "host/fail.h"
#include "host/port_lock.h"

namespace host {

namespace {

struct Reason {
    DeviceKind kind;
    int err;
    const char* what;
    const char* advice;
};

// What each refusal most likely means, and what the user can do about it.
// Permission denied is built apart: it names the device's group.
constexpr Reason reasons[] = {
    {DeviceKind::parallel, ENOENT, "no such device",
     "load the parallel-port drivers (sudo modprobe -a parport_pc ppdev), list the ports with "
     "ls -l /dev/parport*, and write the board's one as \"port = /dev/parportN\" in lp_cfg"},
    // The claim's ENXIO: ppdev found no port, or could not register us alone on
    // it because the printer driver or another ppdev user is registered there.
    {DeviceKind::parallel, ENXIO, "no parallel port behind it, or another driver holds the port",
     "check dmesg | grep parport, load the drivers (sudo modprobe -a parport_pc ppdev), "
     "unload the printer driver if it holds the port (sudo rmmod lp), and end any other program that has "
     "DEVICE open (fuser -v DEVICE shows it)"},
    {DeviceKind::parallel, ENODEV, "no parallel port behind it",
     "check dmesg | grep parport and load the drivers (sudo modprobe -a parport_pc ppdev)"},
    {DeviceKind::parallel, ENOTTY, "not a parallel port",
     "write the board's port as \"port = /dev/parportN\" in lp_cfg (ls -l /dev/parport* lists them)"},
    {DeviceKind::serial, ENOENT, "no such device",
     "plug the adapter in, find the port with ls -l /dev/ttyUSB* /dev/ttyS* or dmesg | grep tty, "
     "and write it as \"port = /dev/ttyUSB0\" (or the one found) in lp_cfg"},
    {DeviceKind::serial, ENXIO, "no such device",
     "plug the adapter in, find the port with ls -l /dev/ttyUSB* /dev/ttyS* or dmesg | grep tty, "
     "and write it as \"port = /dev/ttyUSB0\" (or the one found) in lp_cfg"},
    {DeviceKind::serial, EIO, "no serial port hardware answers",
     "dmesg | grep tty lists the ports that are there: write the board's one as "
     "\"port = /dev/ttySN\" or \"port = /dev/ttyUSBN\" in lp_cfg"},
    {DeviceKind::serial, EBUSY, "device busy",
     "another program holds the port (a terminal program, a modem manager or another cobrin): "
     "fuser -v DEVICE shows which; end it"},
    {DeviceKind::serial, ENOTTY, "not a tty",
     "write the board's serial port as \"port = /dev/ttyS0\" or \"port = /dev/ttyUSB0\" in lp_cfg"},
};

const char* usual_group(DeviceKind kind) { return kind == DeviceKind::parallel ? "lp" : "dialout"; }

std::string join_advice(DeviceKind kind, const std::string& device, const std::string& group)
{
    if (!group.empty() && group != "root")
        return device + " belongs to group " + group + ": join the group " + group + " (sudo usermod -aG " + group +
               " $USER), then log in again";
    std::string usual = usual_group(kind);
    return "only root may open " + device + ": have it given to group " + usual + " (a udev rule), join the group " +
           usual + " (sudo usermod -aG " + usual + " $USER), then log in again";
}

std::string with_device(std::string text, const std::string& device)
{
    for (std::size_t at = text.find("DEVICE"); at != std::string::npos; at = text.find("DEVICE", at + device.size()))
        text.replace(at, 6, device);
    return text;
}

// "cannot open DEVICE: our words (the system's words); what to do"
std::string message(const std::string& device, const char* what, int err, const std::string& advice)
{
    std::string reason = what ? std::string(what) + " (" + std::strerror(err) + ")" : std::strerror(err);
    return "cannot open " + device + ": " + reason + "; " + advice;
}

}  // namespace

OpenResult refused(DeviceKind kind, const std::string& device, int err, DeviceCalls& calls)
{
    if (err == EACCES || err == EPERM)
        return {nullptr, message(device, "permission denied", err, join_advice(kind, device, calls.group_of(device)))};
    for (const Reason& r : reasons)
        if (r.kind == kind && r.err == err)
            return {nullptr, message(device, r.what, err, with_device(r.advice, device))};
    return {nullptr, message(device, nullptr, err, "check the \"port\" line of lp_cfg")};
}

OpenResult lock_refused(DeviceKind kind, const std::string& device, int fd, int err, DeviceCalls& calls)
{
    if (err == EWOULDBLOCK)
        return {nullptr, in_use(device, calls.lock_holder(fd))};
    return refused(kind, device, err, calls);
}

OpenResult no_modem_lines(const std::string& device, int err)
{
    return {nullptr, message(device, "no modem-control lines", err,
                             "the board needs a serial port or a USB-serial adapter with DTR, RTS and CTS; "
                             "a pseudo-terminal has none")};
}

OpenResult cannot_drive_txd(const std::string& device, int err)
{
    return {nullptr, message(device, "this adapter cannot drive TxD as a line", err,
                             "its driver has no break control, and the board in lp_cfg takes a line from TxD "
                             "(the break); use another adapter (an FTDI or CP2102 one, say), or a board wired "
                             "without TxD")};
}

std::string break_not_held(const std::string& device, const std::string& driver)
{
    return "warning: " + device + " is a CH340/CH341 adapter (driver " + driver +
           "), and many of these chips cannot hold a break: the kernel then sends one NUL at 46 bit/s instead, "
           "so TxD is at space for about 200 ms and then idle again, and a board that takes power or MCLR from "
           "TxD drops it; dmesg says \"break control not supported, using simulated break\" for such a chip. "
           "Use another adapter (an FTDI or CP2102 one, say), or a board wired without TxD";
}

Failure device_lost(const std::string& device, const char* call, int err)
{
    return {1, "lost " + device + ": " + call + " failed (" + std::strerror(err) +
                   "); check that the port or adapter is still there, then run again"};
}

}  // namespace host
