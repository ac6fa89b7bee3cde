#include <functional>
#include <gtest/gtest.h>

#include "port/ppdev_backend.h"
#include "port/tty_backend.h"
#include "support/scratch_dir.h"

namespace {

// The real kernel, for each kind of port: no such file, and a file that is no
// such port. Each refusal says what to do next.
TEST(RealPort, OpensThatFailSayWhatToDo)
{
    using Open = std::function<host::OpenResult(const std::string&)>;
    struct Row {
        const char* kind;
        Open open;
        const char* missing_name;
        std::string missing_advice, plain_refusal;
    };
    const Row rows[] = {
        {"ppdev", [](const std::string& d) { return host::open_ppdev(d, 0x378); }, "parport9",
         ": no such device (No such file or directory); load the parallel-port drivers (sudo modprobe -a "
         "parport_pc ppdev), list the ports with ls -l /dev/parport*, and write the board's one as \"port = "
         "/dev/parportN\" in lp_cfg",
         ": not a parallel port (Inappropriate ioctl for device); write the board's port as \"port = "
         "/dev/parportN\" in lp_cfg (ls -l /dev/parport* lists them)"},
        {"tty", [](const std::string& d) { return host::open_tty(d, 0x3F8, {}); }, "ttyUSB9",
         ": no such device (No such file or directory); plug the adapter in, find the port with ls -l "
         "/dev/ttyUSB* /dev/ttyS* or dmesg | grep tty, and write it as \"port = /dev/ttyUSB0\" (or the one "
         "found) in lp_cfg",
         ": not a tty (Inappropriate ioctl for device); write the board's serial port as \"port = /dev/ttyS0\" "
         "or \"port = /dev/ttyUSB0\" in lp_cfg"},
    };
    for (const Row& r : rows) {
        support::ScratchDir dir;
        std::string missing = dir.file(r.missing_name);
        EXPECT_EQ(r.open(missing).refusal, "cannot open " + missing + r.missing_advice) << r.kind;
        std::string plain = dir.write("plain", "not a port\n");
        EXPECT_EQ(r.open(plain).refusal, "cannot open " + plain + r.plain_refusal) << r.kind;
    }
}

}  // namespace
