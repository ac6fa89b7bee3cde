// lorrix: reads a PIC or a 24Cxx and writes it to standard output as Intel hex
// or pictools.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "device/chip_choice.h"
#include "device/chip_table.h"
#include "device/config_layout.h"
#include "device/connection.h"
#include "device/i2c_master.h"
#include "device/verbosity.h"
#include "eeprom/eeprom24.h"
#include "eeprom/intel_hex.h"
#include "host/dump_output.h"
#include "host/getopt.h"
#include "host/getopt_scan.h"
#include "host/long_options.h"
#include "host/number_text.h"
#include "host/progress.h"
#include "host/version.h"
#include "lorrix/calibration_note.h"
#include "lorrix/dump_writers.h"
#include "lorrix/protection_note.h"
#include "pins/cfg_search.h"

namespace {

std::string command;

constexpr const char* usage_text =
    "usage: %s [options]\n -p    dump pic program\n -d    dump pic/eeprom data\n -f    dump fuses\n"
    " -i    dump id\n -a    dump all of above\n -x    dump intel hex8 format (default)\n"
    " -y    dump intel hex16 format\n -t    dump pictool format\n -l NN dump only the first NN bytes \n"
    " -T    select chip: -1 0 2408 2416 2465 1684, or a part: 16f628a\n -v    more verbose\n -V    print version\n";
constexpr const char* option_letters = "afpdixythvVT:l:";
constexpr long long longest = 0x1000;

[[noreturn]] void usage(int level, const std::string& message)
{
    std::fflush(stdout);
    if (!message.empty())
        std::fprintf(stderr, "%s: %s\n", command.c_str(), message.c_str());
    if (level > 0)
        std::fprintf(stderr, usage_text, command.c_str());
    std::exit(1);
}

struct Requests {
    bool prog = false, data = false, fuses = false, ids = false;
    bool any() const { return prog || data || fuses || ids; }
};

// "Fri Oct 08 09:05:00 1999\n": the ctime layout with a zero-padded day.
std::string local_date()
{
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char text[64];
    std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %4d\n", days[t.tm_wday], months[t.tm_mon], t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec, t.tm_year + 1900);
    return text;
}

// A number typed after -l or -T, whole: "-l abc" read as 0 would dump the whole chip.
long long number(const char* text)
{
    std::optional<long long> value = host::whole_number(text);
    if (!value)
        usage(1, host::not_a_number(text));
    return *value;
}

// The chip -T names, refused unless the chip table knows it: a name or number
// in no row would fall back to detection unseen.
void select_chip(Programmer& prog, const char* arg)
{
    host::Result<int> row = chip_asked(arg);
    if (!row)
        usage(1, row.error().message);
    if (*row < 0)
        set_chiptype(-1);  // lists the chips
    prog.chiptype = static_cast<std::int16_t>(*row);
    if (prog.chiptype < 0)
        usage(0, "no chiptype requested ");
    std::fprintf(stderr, " %s\n", chips[prog.chiptype].name);
}

// What the chip's configuration word says of a dump: its calibration, and
// whether protection hides what it holds.
void note_configuration(Programmer& prog, const Requests& r)
{
    if (r.prog || r.fuses)
        note_calibration(prog);
    // Only program memory and data EEPROM hide behind the protection.
    if (r.prog || r.data)
        note_code_protection(prog);
}

// In the chip's own order: program memory from address 0, then Load
// Configuration for the configuration words, then on to the data EEPROM (a
// 16x84's from a reset). The notes read the configuration word once the program
// words are in.
void dump_pic_hex(Programmer& prog, DumpWriter& w, const Requests& r, std::uint16_t length)
{
    if (r.prog)
        dumphexProg(prog, w, 0, length);
    note_configuration(prog, r);
    if (r.ids || r.fuses)
        dumphexCfg(prog, w, r.ids, r.fuses);
    if (r.data)
        dumphexData(prog, w, 0);
    if (!prog.failed())
        std::printf(":00000001FF\n");
}

void dump_pic_pictools(Programmer& prog, DumpWriter& w, const Requests& r, std::uint16_t length)
{
    std::printf("# pictools format dump file\n# created by %s on %s", command.c_str(), local_date().c_str());
    note_configuration(prog, r);
    if (r.ids || r.fuses)
        dumpCfg(prog);
    if (r.data)
        dumpData(prog, w, 0, 64);
    if (r.prog)
        dumpProg(prog, w, 0, length);
}

// A pictools file names the '84s in its T line: another part's dump would be a
// file pictools cannot take.
host::Status pictools_takes(const Programmer& prog, const DumpWriter& w)
{
    if (w.format != format_pictools || prog.chip_p->type != chip_pic || pictools_can_express(*prog.chip_p))
        return {};
    return host::Failure{1, "a pictools file describes the '84s only (its T84 line), not the " +
                                part_name(*prog.chip_p) +
                                ": nothing was dumped; give -x or -y for Intel hex, which holds every part"};
}

void dump(Programmer& prog, DumpWriter& w, const Requests& r, std::uint16_t length)
{
    host::progress_dumps_to_stdout();
    bool eeprom = prog.chip_p->type != chip_pic;
    // The EEPROM dump keeps a line of its own.
    if (!eeprom)
        host::progress_begin("reading", (r.prog ? length : 0) + (r.data ? prog.chip_p->eeprom_size : 0), "cells",
                             prog.verbose());
    if (w.format != format_pictools && !eeprom) {
        dump_pic_hex(prog, w, r, length);
    } else if (w.format != format_pictools) {
        if (r.data)
            dumphexEEData(prog, 0, length, w.format);
        std::printf(":00000001FF\n");
    } else if (!eeprom) {
        dump_pic_pictools(prog, w, r, length);
    } else {
        std::fprintf(stderr, "Only Intel hex-file for eeprom's\n");
        std::printf("#Only Intel hex-file for eeprom's\n");
    }
    host::progress_end();
}

// Before any option acts: a word that is not an option (scanning would stop
// there and quietly drop the rest), and the -v letters, which hold for the
// whole run wherever they stand.
void first_look(Programmer& prog, int argc, char* argv[])
{
    host::FirstScan scan = host::first_scan(argc, argv, option_letters);
    if (scan.stray && !scan.has('h'))
        usage(1, std::string("\"") + scan.stray +
                     "\" is not an option: the dump goes to standard output (lorrix -a > chip.hex)");
    for (int i = scan.count('v'); i > 0; --i)
        more_verbose(prog);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (std::optional<int> answered = host::answer_long_options(argc, argv, usage_text))
        return *answered;
    DumpWriter writer;
    command = argv[0];
    Programmer prog;
    first_look(prog, argc, argv);

    Requests want;
    long long length = 0;
    host::OptionScanner options;
    int option;
    while ((option = options.getopt(argc, argv, option_letters)) != -1) {
        switch (option) {
        case 'p': want.prog = true; break;
        case 'd': want.data = true; break;
        case 'f': want.fuses = true; break;
        case 'i': want.ids = true; break;
        case 'a': want.prog = want.data = want.fuses = want.ids = true; break;
        case 'x': writer.format = format_hex8; break;
        case 'y': writer.format = format_hex16; break;
        case 't': writer.format = format_pictools; break;
        case 'l':
            length = number(options.optarg);
            if (length < 0)
                usage(1, "length " + std::string(options.optarg) + " is below 0: give 0 (the whole chip) up to 0x1000");
            if (length > longest)
                usage(1, "length > 0x1000");
            break;
        case 'T': select_chip(prog, options.optarg); break;
        case 'v': break;  // taken from the first scan
        case 'V': std::printf("%s: Version %s\n", command.c_str(), host::suite_version); return 0;
        case 'h': usage(1, "");
        default: usage(1, std::string("unknown option \"") + static_cast<char>(options.optopt) + "\"\n");
        }
    }
    if (!want.any()) {
        std::fprintf(stderr, "%s: nothing to dump: give -a, -p, -d, -i or -f\n", command.c_str());
        return 0;
    }

    // Only the dump needs the board: the options above answer in any folder.
    if (host::Result<CfgFound> found = set_progpath(argv[0], prog.wiring); !found)
        host::fail(found.error());
    use_wiring(&prog.lines, prog.wiring);
    if (host::Status up = progSetup(prog); !up)
        host::fail(up.error());
    std::uint16_t size = prog.chip_p->type != chip_pic ? prog.chip_p->eeprom_size : prog.chip_p->prog_size;
    auto limit = static_cast<std::uint16_t>(length);
    if (limit == 0)
        limit = size;
    if (limit > size) {
        char message[32];
        std::snprintf(message, sizeof message, "length > 0x%x", size);
        usage(1, message);
    }
    if (prog.verbose())
        std::fprintf(stderr, "dump last_addr=0x%04x %4x\n", limit, size);
    if (host::Status takes = pictools_takes(prog, writer); !takes)
        host::fail(takes.error());
    dump(prog, writer, want, limit);
    if (prog.failed())
        host::fail(prog.run_status().error());
    if (host::Status written = host::dump_written(); !written)
        host::fail(written.error());
    if (host::Status closed = close_connection(prog); !closed)
        host::fail(closed.error());
    if (host::Status written = host::dump_closed(); !written)
        host::fail(written.error());
    return 0;
}
