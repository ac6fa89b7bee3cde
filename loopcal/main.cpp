// loopcal: measures the busy loop on this machine and proposes lp_cfg's "loop".
#include <cstdio>

#include "host/delay.h"
#include "host/getopt.h"
#include "host/verbose.h"
#include "loopcal/calibration.h"

namespace {

// "-l N": N as an unsigned decimal number, 1 when it does not read as one.
unsigned loop_count_argument(const char* text)
{
    unsigned n;
    if (std::sscanf(text, "%u", &n) != 1)
        n = 1;
    return n;
}

}  // namespace

int main(int argc, char* argv[])
{
    p_loopcnt = 0;  // no lp_cfg is read here
    host::ucpu = static_cast<std::int16_t>(host::cputype());
    std::printf(" Detected cpu%c=80%d\n", host::ucpu >= 486 ? '>' : '=', host::ucpu);
    if (host::ucpu <= 386)
        std::printf(" Try with \"loop = 0\" or \"loop = 1\" in the lp-cfg file\n");

    // Seconds of the last calibration run; none before the first.
    int last_seconds = 0;
    int option;
    while ((option = host::getopt(argc, argv, "acvsul:")) != -1) {
        switch (option) {
        case 'a':
        case 'c':
            last_seconds = calibrate();
            final_test(last_seconds);
            break;
        case 'v': verbose += 1; break;
        case 's': loop_test(); break;
        case 'u': wait_test(); break;
        case 'l': {
            if (verbose > 1)
                std::printf(" [ %c %s] \n", option, host::optarg);
            unsigned n = loop_count_argument(host::optarg);
            host::loopcnt = static_cast<std::uint16_t>(n);
            p_loopcnt = static_cast<std::int16_t>(n);
            final_test(last_seconds);
            break;
        }
        default: std::printf(" [error, unknown option: %c ] ", option); break;
        }
    }
    return 0;
}
