// loopcal: measures the busy loop on this machine and proposes lp_cfg's "loop".
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "host/delay.h"
#include "host/getopt.h"
#include "host/long_options.h"
#include "loopcal/calibration.h"

namespace {

constexpr const char* usage_text =
    "usage: %s [options]\n"
    " -a    calibrate the busy-wait loop (about 40 seconds) and print the loop line for lp_cfg\n"
    " -c    the same as -a\n"
    " -l N  check the loop count N with a ten-second run\n"
    " -s    time ten one-second runs with the loop count of -l (0 without it)\n"
    " -u    time 500 waits of 10000 usec (about 5 seconds)\n"
    " -v    more verbose\n"
    " -h    print this help\n";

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
    if (std::optional<int> answered = host::answer_long_options(argc, argv, usage_text))
        return *answered;
    host::Port port;      // no board: the idle backend's waits are the wall clock's
    port.loop.asked = 0;  // no lp_cfg is read here
    port.loop.ucpu = static_cast<std::int16_t>(host::cputype());
    std::printf(" Detected cpu%c=80%d\n", port.loop.ucpu >= 486 ? '>' : '=', port.loop.ucpu);
    if (port.loop.ucpu <= 386)
        std::printf(" Try with \"loop = 0\" or \"loop = 1\" in the lp-cfg file\n");

    // Seconds of the last calibration run; none before the first.
    int last_seconds = 0;
    host::OptionScanner options;
    int option;
    while ((option = options.getopt(argc, argv, "acvsuhl:")) != -1) {
        switch (option) {
        case 'a':
        case 'c':
            last_seconds = calibrate(port);
            final_test(port, last_seconds);
            break;
        case 'v': port.verbose += 1; break;
        case 's': loop_test(port); break;
        case 'u': wait_test(port); break;
        case 'h': std::printf(usage_text, argv[0]); return 0;
        case 'l': {
            if (port.verbose > 1)
                std::printf(" [ %c %s] \n", option, options.optarg);
            unsigned n = loop_count_argument(options.optarg);
            port.loop.loopcnt = static_cast<std::uint16_t>(n);
            port.loop.asked = static_cast<std::int16_t>(n);
            final_test(port, last_seconds);
            break;
        }
        default: std::printf(" [error, unknown option: %c ] ", option); break;
        }
    }
    return 0;
}
