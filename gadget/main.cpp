// ft232r_gadget: an FT232R on the far side of the kernel's USB stack (gadgetfs
// on dummy_hcd), its pins the lines of the simulated board that BOARD describes,
// wired as LP_CFG says. The programs reach it as they reach a real chip: through
// libftdi and usbfs, or through ftdi_sio's /dev/ttyUSB.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "gadget/gadget_run.h"

namespace {

constexpr const char* usage =
    "usage: ft232r_gadget [--serial TEXT] [--controller FILE] LP_CFG BOARD\n"
    "  an FT232R (USB 0403:6001) on gadgetfs, its pins the simulated board's lines;\n"
    "  SIGUSR1 prints the board's lines and what crossed the bus, SIGTERM ends it\n"
    "  (the same line, the chip's image saved, the device off the bus)\n";

bool parse(int argc, char* argv[], gadget::RunOptions& options)
{
    int i = 1;
    for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
        if (std::strcmp(argv[i], "--serial") == 0)
            options.serial = argv[i + 1];
        else if (std::strcmp(argv[i], "--controller") == 0)
            options.controller = argv[i + 1];
        else
            return false;
    }
    if (argc - i != 2 || options.serial.empty() || options.serial.size() > 32)
        return false;
    options.lp_cfg = argv[i];
    options.board = argv[i + 1];
    return true;
}

}  // namespace

int main(int argc, char* argv[])
{
    gadget::RunOptions options;
    if (!parse(argc, argv, options)) {
        std::fputs(usage, stderr);
        return 2;
    }
    // The signals are taken from a signalfd by the thread that answers the bus:
    // every thread starts with them blocked.
    sigset_t taken;
    sigemptyset(&taken);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGUSR1})
        sigaddset(&taken, s);
    pthread_sigmask(SIG_BLOCK, &taken, nullptr);
    int signals = signalfd(-1, &taken, SFD_CLOEXEC);
    if (signals < 0) {
        std::fprintf(stderr, "ft232r_gadget: signalfd: %s\n", std::strerror(errno));
        return 1;
    }
    host::Status ran = gadget::run(options, signals);
    if (!ran) {
        std::fprintf(stderr, "ft232r_gadget: %s\n", ran.error().message.c_str());
        std::fflush(nullptr);
        _exit(ran.error().status);  // the endpoint threads may still be in a call
    }
    std::fflush(nullptr);
    _exit(0);
}
