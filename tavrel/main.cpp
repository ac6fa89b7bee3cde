// tavrel: loads or dumps a 24C16 that sits behind a PIC running the pass-through
// loader. Options act at once and in the order given; -v holds for the whole run.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "device/chip_choice.h"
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
#include "host/result.h"
#include "host/version.h"
#include "pins/cfg_search.h"

namespace {

std::string command;
int startsetup = 0;

constexpr const char* usage_text =
    "usage: %s [options]\n -x filename  write to 24c16 - intel hex8 format\n -d           dump intel hex8 format\n"
    " -y           dump intel hex16 format\n -b N         start at address N (dump only)\n"
    " -e N         last address N (dump only)\n -T chip      the PIC running the loader: 1684, 16c84, 16f83, 16f84,\n"
    "              16f84a, or 0 to detect (the default)\n -h           this text\n -v           more verbose\n"
    " -V           print version\n";
constexpr const char* option_letters = "hdvyVx:b:e:T:";

// The loader is a 16x84 program: these rows, and detection, run it.
constexpr const char* loader_rows[] = {"16x84", "16c84", "16f83", "16f84", "16f84a"};
constexpr const char* loader_parts = "the pass-through loader runs on a 16x84 (-T 1684, 16c84, 16f83, 16f84 or 16f84a)";

bool runs_the_loader(int row)
{
    for (const char* name : loader_rows)
        if (chip_row_named(name) == row)
            return true;
    return false;
}
constexpr long long last_address = 2047;

// The connection closed; a trace the board could not write ends the run (status 2).
void shut_down(Programmer& prog)
{
    if (host::Status closed = close_connection(prog); !closed)
        host::fail(closed.error());
}

// The message, then the usage text for a fault of the command line.
[[noreturn]] void stop(Programmer& prog, const std::string& txt, bool with_usage)
{
    std::fflush(stdout);
    if (!txt.empty())
        std::fprintf(stderr, "%s: %s\n", command.c_str(), txt.c_str());
    if (with_usage)
        std::fprintf(stderr, usage_text, command.c_str());
    if (startsetup)
        shut_down(prog);
    std::exit(1);
}

[[noreturn]] void usage(Programmer& prog, const std::string& txt) { stop(prog, txt, true); }

host::Status open_connection(Programmer& prog)
{
    if (startsetup)
        return {};
    // Only the board needs lp_cfg: -h, -V and the addresses answer in any folder.
    if (host::Result<CfgFound> found = set_progpath(command.c_str(), prog.wiring); !found)
        host::fail(found.error());
    use_wiring(&prog.lines, prog.wiring);
    host::usleep(prog.lines, 1000);
    if (host::Status up = progSetup(prog); !up)
        return up;
    startsetup = 1;
    if (!runs_the_loader(prog.chiptype))
        stop(prog, std::string(loader_parts) + ", not on the " + part_name(chips[prog.chiptype]) + " in the socket",
             false);
    return {};
}

// Returns the pages that failed, or the file's fault found before anything was written.
host::Result<int> load(Programmer& prog, const char* name)
{
    if (host::Status up = open_connection(prog); !up)
        return up.error();
    std::FILE* f = host::open_named_input(name);
    if (!f)
        stop(prog, std::string("can't open ") + host::input_name(name) + ": " + std::strerror(errno) + "\n", false);
    // A fresh start of the PIC, whatever an earlier transfer left it doing.
    power_and_reset(prog, before_pass_through);
    prog.EEWrThru = 1;
    host::Result<int> failed = programEEIntel(prog, f, 0, host::input_name(name));
    if (failed)
        host::close_input_file(f);
    return failed;
}

host::Status dump(Programmer& prog, std::uint16_t beg, std::uint16_t end, int format)
{
    if (beg > end)
        usage(prog, "begin address must not be above the end address");
    host::progress_dumps_to_stdout();
    if (host::Status up = open_connection(prog); !up)
        return up;
    prog.EEWrThru = 1;
    dumphexEEData(prog, beg, static_cast<std::uint16_t>(end + 1), format);
    std::printf(":00000001FF\n");
    return host::dump_written();
}

std::uint16_t address(Programmer& prog, const char* text, const char* refusal)
{
    std::optional<long long> n = host::whole_number(text);
    if (!n)
        usage(prog, host::not_a_number(text));
    if (*n < 0 || *n > last_address)
        usage(prog, refusal);
    return static_cast<std::uint16_t>(*n);
}

constexpr const char* begin_refusal = "begin address must be < 2048";
constexpr const char* end_refusal = "end address must be < 2048";

// Standard input ("-") holds one file, and is read only when descriptor 0 is open.
void check_standard_input(Programmer& prog, const host::FirstScan& scan)
{
    int uses = host::standard_input_uses(scan, "x");
    if (uses > 1)
        usage(prog, "standard input holds one file: give \"-\" to one -x, and name the other files");
    if (uses == 1 && !host::standard_input_open())
        stop(prog,
             std::string("can't open standard input (\"-\"): ") + std::strerror(EBADF) +
                 ": pipe the file in, or name it",
             false);
}

// The row -T names, refused before the board opens unless it runs the loader.
void take_chip(Programmer& prog, const char* arg)
{
    if (!arg)
        return;  // the option scan refuses the missing argument
    host::Result<int> row = chip_asked(arg);
    if (!row)
        usage(prog, row.error().message);
    if (*row < 0) {
        set_chiptype(-1);  // lists the chips
        usage(prog, "no chiptype requested ");
    }
    if (*row != 0 && !runs_the_loader(*row))
        stop(prog, std::string(loader_parts) + ", not on the " + part_name(chips[*row]) + " that -T names", false);
    prog.chiptype = static_cast<std::int16_t>(*row);
}

// Before any option acts: -h, a word that is not an option, "-" twice or closed,
// a slip in an address (a load before it would already have written the chip),
// the chip -T names (it holds for the whole run: the board opens once),
// and the -v letters, which hold for the whole run wherever they stand.
void first_look(Programmer& prog, int argc, char* argv[])
{
    host::FirstScan scan = host::first_scan(argc, argv, option_letters);
    if (scan.has('h'))
        usage(prog, "");
    if (scan.stray)
        usage(prog, std::string("\"") + scan.stray + "\" is not an option: a file to load follows -x");
    check_standard_input(prog, scan);
    for (const host::ScannedOption& o : scan.options) {
        if (o.letter == 'b' || o.letter == 'e')
            address(prog, o.argument, o.letter == 'b' ? begin_refusal : end_refusal);
        if (o.letter == 'T')
            take_chip(prog, o.argument);
    }
    for (int i = scan.count('v'); i > 0; --i)
        more_verbose(prog);
    if (!scan.any_but("vbeT"))
        std::fprintf(stderr, "%s: nothing to do: give -x with a file to load, or -d or -y to dump\n", command.c_str());
}

// Returns the pages the loads left not holding what was asked, or what ended the run.
host::Result<int> run_options(Programmer& prog, int argc, char* argv[])
{
    int failed_pages = 0;
    std::uint16_t beg = 0, end = last_address;
    int format = 0;
    host::OptionScanner options;
    int option;
    while ((option = options.getopt(argc, argv, option_letters)) != -1) {
        switch (option) {
        case 'x': {
            host::Result<int> failed = load(prog, options.optarg);
            if (!failed)
                return failed.error();
            failed_pages += *failed;
            break;
        }
        case 'd':
        case 'y':
            format = option == 'y';
            if (host::Status dumped = dump(prog, beg, end, format); !dumped)
                return dumped.error();
            break;
        case 'b': beg = address(prog, options.optarg, begin_refusal); break;
        case 'e': end = address(prog, options.optarg, end_refusal); break;
        case 'v':
        case 'T': break;  // taken from the first scan
        case 'h': usage(prog, "");
        case 'V': std::printf("%s: Version %s\n", command.c_str(), host::suite_version); break;
        default: usage(prog, std::string("unknown option \"") + static_cast<char>(options.optopt) + "\"\n");
        }
        if (prog.failed())
            return prog.run_status().error();  // the port failed: nothing more is tried
    }
    return failed_pages;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (std::optional<int> answered = host::answer_long_options(argc, argv, usage_text))
        return *answered;
    command = argv[0];
    Programmer prog;
    first_look(prog, argc, argv);

    int failed_pages = 0;
    try {
        host::Result<int> run = run_options(prog, argc, argv);
        // The one place a failure the library returned ends the run: the exit
        // powers the target down.
        if (!run)
            host::fail(run.error());
        failed_pages = *run;
    } catch (const LoaderSilent&) {
        if (prog.failed())
            host::fail(prog.run_status().error());
        shut_down(prog);
        return 2;
    }
    if (startsetup)
        shut_down(prog);
    if (host::Status written = host::dump_closed(); !written)
        host::fail(written.error());
    if (failed_pages) {
        std::fprintf(stderr, "Failed %d pages: they do not hold what was asked\n", failed_pages);
        return 3;
    }
    return 0;
}
