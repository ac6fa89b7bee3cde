// tavrel: loads or dumps a 24C16 that sits behind a PIC running the pass-through
// loader. Options act at once and in the order given; -v holds for the whole run.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "device/chip_table.h"
#include "device/connection.h"
#include "device/i2c_master.h"
#include "device/verbosity.h"
#include "eeprom/eeprom24.h"
#include "eeprom/intel_hex.h"
#include "eeprom/pass_through.h"
#include "host/delay.h"
#include "host/dump_output.h"
#include "host/getopt.h"
#include "host/getopt_scan.h"
#include "host/input_file.h"
#include "host/long_options.h"
#include "host/number_text.h"
#include "host/progress.h"
#include "host/verbose.h"
#include "host/version.h"
#include "pins/cfg_search.h"

namespace {

std::string command;
int startsetup = 0;

constexpr const char* usage_text =
    "usage: %s [options]\n -x filename  write to 24c16 - intel hex8 format\n -d           dump intel hex8 format\n"
    " -y           dump intel hex16 format\n -b N         start at address N (dump only)\n"
    " -e N         last address N (dump only)\n -h           this text\n -v           more verbose\n"
    " -V           print version\n";
constexpr const char* option_letters = "hdvyVx:b:e:";
constexpr long long last_address = 2047;

// The message, then the usage text for a fault of the command line.
[[noreturn]] void stop(const std::string& txt, bool with_usage)
{
    std::fflush(stdout);
    if (!txt.empty())
        std::fprintf(stderr, "%s: %s\n", command.c_str(), txt.c_str());
    if (with_usage)
        std::fprintf(stderr, usage_text, command.c_str());
    if (startsetup)
        progShutdown();
    std::exit(1);
}

[[noreturn]] void usage(const std::string& txt) { stop(txt, true); }

void open_connection()
{
    if (startsetup)
        return;
    // Only the board needs lp_cfg: -h, -V and the addresses answer in any folder.
    set_progpath(command.c_str());
    host::usleep(1000);
    progSetup();
    startsetup = 1;
    if (chiptype != chip_row(1684))
        usage("only works with 16x84");
}

// Returns the pages that failed.
int load(const char* name)
{
    open_connection();
    std::FILE* f = host::open_named_input(name);
    if (!f)
        stop(std::string("can't open ") + host::input_name(name) + ": " + std::strerror(errno) + "\n", false);
    // A fresh start of the PIC, whatever an earlier transfer left it doing.
    power_and_reset(before_pass_through);
    EEWrThru = 1;
    int failed = programEEIntel(f, 0, host::input_name(name));
    host::close_input_file(f);
    return failed;
}

void dump(std::uint16_t beg, std::uint16_t end, int format)
{
    if (beg > end)
        usage("begin address must not be above the end address");
    host::progress_dumps_to_stdout();
    open_connection();
    EEWrThru = 1;
    dumphexEEData(beg, static_cast<std::uint16_t>(end + 1), format);
    std::printf(":00000001FF\n");
    host::dump_written();
}

std::uint16_t address(const char* text, const char* refusal)
{
    std::optional<long long> n = host::whole_number(text);
    if (!n)
        usage(host::not_a_number(text));
    if (*n < 0 || *n > last_address)
        usage(refusal);
    return static_cast<std::uint16_t>(*n);
}

constexpr const char* begin_refusal = "begin address must be < 2048";
constexpr const char* end_refusal = "end address must be < 2048";

// Standard input ("-") holds one file, and is read only when descriptor 0 is open.
void check_standard_input(const host::FirstScan& scan)
{
    int uses = host::standard_input_uses(scan, "x");
    if (uses > 1)
        usage("standard input holds one file: give \"-\" to one -x, and name the other files");
    if (uses == 1 && !host::standard_input_open())
        stop(std::string("can't open standard input (\"-\"): ") + std::strerror(EBADF) +
                 ": pipe the file in, or name it",
             false);
}

// Before any option acts: -h, a word that is not an option, "-" twice or closed,
// a slip in an address (a load before it would already have written the chip),
// and the -v letters, which hold for the whole run wherever they stand.
void first_look(int argc, char* argv[])
{
    host::FirstScan scan = host::first_scan(argc, argv, option_letters);
    if (scan.has('h'))
        usage("");
    if (scan.stray)
        usage(std::string("\"") + scan.stray + "\" is not an option: a file to load follows -x");
    check_standard_input(scan);
    for (const host::ScannedOption& o : scan.options)
        if (o.letter == 'b' || o.letter == 'e')
            address(o.argument, o.letter == 'b' ? begin_refusal : end_refusal);
    for (int i = scan.count('v'); i > 0; --i)
        more_verbose();
    if (!scan.any_but("vbe"))
        std::fprintf(stderr, "%s: nothing to do: give -x with a file to load, or -d or -y to dump\n", command.c_str());
}

// Returns the pages the loads left not holding what was asked.
int run_options(int argc, char* argv[])
{
    int failed_pages = 0;
    std::uint16_t beg = 0, end = last_address;
    int format = 0;
    int option;
    while ((option = host::getopt(argc, argv, option_letters)) != -1) {
        switch (option) {
        case 'x': failed_pages += load(host::optarg); break;
        case 'd':
            format = 0;
            dump(beg, end, format);
            break;
        case 'y':
            format = 1;
            dump(beg, end, format);
            break;
        case 'b': beg = address(host::optarg, begin_refusal); break;
        case 'e': end = address(host::optarg, end_refusal); break;
        case 'v': break;  // taken from the first scan
        case 'h': usage("");
        case 'V': std::printf("%s: Version %s\n", command.c_str(), host::suite_version); break;
        default: usage(std::string("unknown option \"") + static_cast<char>(host::optopt) + "\"\n");
        }
    }
    return failed_pages;
}

}  // namespace

int main(int argc, char* argv[])
{
    host::answer_long_options(argc, argv, usage_text);
    command = argv[0];
    first_look(argc, argv);

    int failed_pages = 0;
    try {
        failed_pages = run_options(argc, argv);
    } catch (const LoaderSilent&) {
        progShutdown();
        return 2;
    }
    if (startsetup)
        progShutdown();
    host::dump_closed();
    if (failed_pages) {
        std::fprintf(stderr, "Failed %d pages: they do not hold what was asked\n", failed_pages);
        return 3;
    }
    return 0;
}
