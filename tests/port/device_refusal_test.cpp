// Opening failures of the port devices, as the user reads them.
#include <gtest/gtest.h>

#include "host/backend_choice.h"
#include "port/backend_table.h"
#include "port/ppdev_backend.h"
#include "port/tty_backend.h"
#include "support/fake_kernel.h"

namespace {

using support::FakeKernel;

// Picks both the device path and the opener in the test body: /dev/parport0 with open_ppdev, or
// /dev/ttyUSB0 with open_tty. The expected messages contain these paths, so a row's text has to
// fit its backend.
enum class Backend { ppdev, tty };

// One opening that fails at one step, and the whole text the user should get. The last two fields
// have defaults so that a row may end after its message; a row that names a holder must write
// drives_txd out first, since the fields are filled in order.
struct RefusalCase {
    const char* name;
    Backend backend;
    const char* failing;  // "open", "flock", the ioctl that fails, or "registered": another device is on the port
    // Most messages quote the system's text for this number in parentheses, so ENOENT shows as
    // "(No such file or directory)". A number with no advice of its own puts that text straight
    // after the device instead, as EROFS does. The rows for a device held by another program show
    // no system text.
    int err;
    // Shown in the permission messages. A device of group lp leads to "join the group lp"; one of
    // group root must first be given to lp by a udev rule, as joining root is not the advice
    // wanted.
    std::string group;
    std::string message;
    // Only open_tty is given this. The three rows that fail at TIOCCBRK set it, because the break
    // matters just to a board that takes a line from TxD.
    bool drives_txd = false;  // the board takes a line from TxD
    std::string holder = {};  // who holds the device, as the kernel tells
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Refusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, SayWhichDeviceWhyAndWhatToDo)
{
    const RefusalCase& c = GetParam();
    FakeKernel kernel;
    kernel.group = c.group;
    kernel.holder = c.holder;
    // Arms one failure per row. A name that is none of these three becomes a key of kernel.errors,
    // so it has to be spelled exactly like the ioctl.
    if (std::string(c.failing) == "open")
        kernel.open_error = c.err;
    else if (std::string(c.failing) == "flock")
        kernel.lock_error = c.err;
    else if (std::string(c.failing) == "registered")
        kernel.port_registered = true;  // the kernel's own answer: c.err is what it gives
    else
        kernel.errors[c.failing] = c.err;
    const char* device = c.backend == Backend::ppdev ? "/dev/parport0" : "/dev/ttyUSB0";
    host::OpenResult r = c.backend == Backend::ppdev ? host::open_ppdev(device, 0x378, {}, kernel)
                                                     : host::open_tty(device, 0x3F8, {c.drives_txd}, kernel);
    // EXPECT is enough, as the backend is not used afterwards: the message is still compared if
    // this fails.
    EXPECT_EQ(r.backend, nullptr);
    EXPECT_EQ(r.refusal, c.message);
    // A failed open leaves nothing to close, so those rows are left out. For the others close must
    // be the very last call, with nothing sent to the device after it.
    if (std::string(c.failing) != "open") {
        EXPECT_EQ(kernel.calls.back().name, "close") << "a device refused after opening is closed again";
    }
    // Holds for ENOLCK as well as EWOULDBLOCK: without the lock, for either reason, the opening
    // ends before the first ioctl.
    if (std::string(c.failing) == "flock") {
        EXPECT_EQ(kernel.calls.size(), 3u) << "a device another program holds is left as it is: no line touched";
    }
}

// The advice depends on the step as well as the error. ENOTTY means "not a parallel port" at
// PPEXCL, "not a tty" at TCGETS2, "no modem-control lines" at TIOCMGET and "cannot drive TxD" at
// TIOCCBRK. EIO reads the same at open and at TIOCCBRK, and EACCES and EPERM are both "permission
// denied".
const RefusalCase refusal_cases[] = {
    {"parport_missing", Backend::ppdev, "open", ENOENT, "lp",
     "cannot open /dev/parport0: no such device (No such file or directory); load the parallel-port drivers "
     "(sudo modprobe -a parport_pc ppdev), list the ports with ls -l /dev/parport*, and write the board's one as "
     "\"port = /dev/parportN\" in lp_cfg"},
    {"parport_permission", Backend::ppdev, "open", EACCES, "lp",
     "cannot open /dev/parport0: permission denied (Permission denied); /dev/parport0 belongs to group lp: join "
     "the group lp (sudo usermod -aG lp $USER), then log in again"},
    {"parport_roots_alone", Backend::ppdev, "open", EACCES, "root",
     "cannot open /dev/parport0: permission denied (Permission denied); only root may open /dev/parport0: have it "
     "given to group lp (a udev rule), join the group lp (sudo usermod -aG lp $USER), then log in again"},
    {"parport_held_by_the_printer_driver_or_another_ppdev_user", Backend::ppdev, "registered", ENXIO, "lp",
     "cannot open /dev/parport0: no parallel port behind it, or another driver holds the port (No such device or "
     "address); check dmesg | grep parport, load the drivers (sudo modprobe -a parport_pc ppdev), unload "
     "the printer driver if it holds the port (sudo rmmod lp), and end any other program that has /dev/parport0 "
     "open (fuser -v /dev/parport0 shows it)"},
    {"not_a_parallel_port", Backend::ppdev, "PPEXCL", ENOTTY, "lp",
     "cannot open /dev/parport0: not a parallel port (Inappropriate ioctl for device); write the board's port as "
     "\"port = /dev/parportN\" in lp_cfg (ls -l /dev/parport* lists them)"},
    {"tty_missing", Backend::tty, "open", ENOENT, "dialout",
     "cannot open /dev/ttyUSB0: no such device (No such file or directory); plug the adapter in, find the port with "
     "ls -l /dev/ttyUSB* /dev/ttyS* or dmesg | grep tty, and write it as \"port = /dev/ttyUSB0\" (or the one "
     "found) in lp_cfg"},
    {"tty_permission", Backend::tty, "open", EACCES, "dialout",
     "cannot open /dev/ttyUSB0: permission denied (Permission denied); /dev/ttyUSB0 belongs to group dialout: join "
     "the group dialout (sudo usermod -aG dialout $USER), then log in again"},
    {"tty_group_unknown", Backend::tty, "open", EPERM, "",
     "cannot open /dev/ttyUSB0: permission denied (Operation not permitted); only root may open /dev/ttyUSB0: have "
     "it given to group dialout (a udev rule), join the group dialout (sudo usermod -aG dialout $USER), then log "
     "in again"},
    {"tty_busy", Backend::tty, "open", EBUSY, "dialout",
     "cannot open /dev/ttyUSB0: device busy (Device or resource busy); another program holds the port (a terminal "
     "program, a modem manager or another cobrin): fuser -v /dev/ttyUSB0 shows which; end it"},
    {"tty_without_hardware", Backend::tty, "open", EIO, "dialout",
     "cannot open /dev/ttyUSB0: no serial port hardware answers (Input/output error); dmesg | grep tty lists the "
     "ports that are there: write the board's one as \"port = /dev/ttySN\" or \"port = /dev/ttyUSBN\" in lp_cfg"},
    {"not_a_tty", Backend::tty, "TCGETS2", ENOTTY, "dialout",
     "cannot open /dev/ttyUSB0: not a tty (Inappropriate ioctl for device); write the board's serial port as "
     "\"port = /dev/ttyS0\" or \"port = /dev/ttyUSB0\" in lp_cfg"},
    {"no_modem_lines", Backend::tty, "TIOCMGET", ENOTTY, "dialout",
     "cannot open /dev/ttyUSB0: no modem-control lines (Inappropriate ioctl for device); the board needs a serial "
     "port or a USB-serial adapter with DTR, RTS and CTS; a pseudo-terminal has none"},
    {"no_modem_lines_to_clear", Backend::tty, "TIOCMBIC", EINVAL, "dialout",
     "cannot open /dev/ttyUSB0: no modem-control lines (Invalid argument); the board needs a serial "
     "port or a USB-serial adapter with DTR, RTS and CTS; a pseudo-terminal has none"},
    {"no_break_control", Backend::tty, "TIOCCBRK", ENOTTY, "dialout",
     "cannot open /dev/ttyUSB0: this adapter cannot drive TxD as a line (Inappropriate ioctl for device); its "
     "driver has no break control, and the board in lp_cfg takes a line from TxD (the break); use another adapter "
     "(an FTDI or CP2102 one, say), or a board wired without TxD",
     true},
    {"no_break_capability", Backend::tty, "TIOCCBRK", EOPNOTSUPP, "dialout",
     "cannot open /dev/ttyUSB0: this adapter cannot drive TxD as a line (Operation not supported); its driver has "
     "no break control, and the board in lp_cfg takes a line from TxD (the break); use another adapter (an FTDI or "
     "CP2102 one, say), or a board wired without TxD",
     true},
    {"break_fails_otherwise", Backend::tty, "TIOCCBRK", EIO, "dialout",
     "cannot open /dev/ttyUSB0: no serial port hardware answers (Input/output error); dmesg | grep tty lists the "
     "ports that are there: write the board's one as \"port = /dev/ttySN\" or \"port = /dev/ttyUSBN\" in lp_cfg",
     true},
    {"parport_held_by_another_program", Backend::ppdev, "flock", EWOULDBLOCK, "lp",
     "/dev/parport0 is in use by jig (pid 1234): only one program may drive a board at a time; end that one, or "
     "wait until it is done, then run again",
     false, "jig (pid 1234)"},
    {"tty_held_by_someone_unknown", Backend::tty, "flock", EWOULDBLOCK, "dialout",
     "/dev/ttyUSB0 is in use by another program: only one program may drive a board at a time; end that one, or "
     "wait until it is done, then run again"},
    {"tty_that_cannot_be_locked", Backend::tty, "flock", ENOLCK, "dialout",
     "cannot open /dev/ttyUSB0: No locks available; check the \"port\" line of lp_cfg"},
    {"anything_else", Backend::tty, "open", EROFS, "dialout",
     "cannot open /dev/ttyUSB0: Read-only file system; check the \"port\" line of lp_cfg"},
};

INSTANTIATE_TEST_SUITE_P(Devices, Refusals, testing::ValuesIn(refusal_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Takes the way around the opener that the table skips: choose_backend picks a kind from the
// port's name, and that kind's row opens it. The refusal text then arrives as a failure with a
// status. No fake kernel is passed in, so the device named here must not exist on the machine
// running the test.
TEST(Refusal, IsReturnedWithStatus1)
{
    host::BackendChoice choice = host::choose_backend("/dev/ttyNoSuchPort", 0x3F8).value();
    host::Result<std::unique_ptr<host::PortBackend>> opened =
        port::backend_row(choice.kind).open({choice, "", Wiring{}});
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().status, 1);
    // rfind with position 0 matches only at the start, so this checks the beginning of the
    // message; the table above checks the full wording.
    EXPECT_EQ(opened.error().message.rfind("cannot open /dev/ttyNoSuchPort: no such device", 0), 0u)
        << opened.error().message;
}

}  // namespace
