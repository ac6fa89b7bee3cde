// cobrin: programs a PIC or a 24Cxx EEPROM. Options are acted on in the order
// given; the modifiers -a, -F, -n, -O and -v hold for the whole run wherever they stand.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "cobrin/config_option.h"
#include "cobrin/eeprom_fill.h"
#include "cobrin/first_look.h"
#include "cobrin/loaders.h"
#include "cobrin/options.h"
#include "cobrin/serial_relay.h"
#include "cobrin/usage.h"
#include "device/chip_table.h"
#include "device/config_layout.h"
#include "device/connection.h"
#include "device/i2c_master.h"
#include "device/pic_driver.h"
#include "eeprom/eeprom24.h"
#include "host/fail.h"
#include "host/getopt.h"
#include "host/input_file.h"
#include "host/long_options.h"
#include "host/result.h"
#include "pins/cfg_search.h"

namespace {

constexpr const char* option_letters = "x:y:p:i:c:C:ezZ:T:P:QaFnOvVh";
constexpr const char* hex_file = "hex intel format file";
constexpr const char* fuses_what = "configuration word / fuses";

bool is_eeprom(const Programmer& prog) { return prog.chip_p->type != chip_pic; }

constexpr std::int32_t largest_word = 0x3FFF;  // a PIC's words have 14 bits

// A value cut to fit would program something else (0x4000 would code-protect
// the chip): refused before anything is written.
std::uint16_t pic_word(std::int32_t value, const char* what)
{
    if (value < 0 || value > largest_word) {
        char text[120];
        std::snprintf(text, sizeof text, "%s %s0x%X does not fit: a PIC's words have 14 bits, at most 0x3FFF", what,
                      value < 0 ? "-" : "",
                      static_cast<unsigned>(value < 0 ? -static_cast<std::int64_t>(value) : value));
        usage(1, text);
    }
    return static_cast<std::uint16_t>(value);
}

// The options that write to the chip, refused in a compare-only run before the
// connection opens.
void refuse_writing(int option)
{
    if (option > 0 && std::strchr("zZcCiF", option))
        usage(1, std::string("-") + static_cast<char>(option) +
                     " writes to the chip, and -n compares only: with -n nothing is written");
}

// Options that work on the chip open the connection first.
bool needs_chip(int option) { return option > 0 && std::strchr("icCzZxyp", option) != nullptr; }

// What the run left not holding what was asked, reported at its end.
struct Failures {
    int cells = 0;  // PIC
    int pages = 0;  // 24Cxx
};

void require_pic(const Programmer& prog, const char* refusal)
{
    if (is_eeprom(prog))
        usage(1, refusal);
}

// A file refused before anything was programmed is returned.
host::Status load_hex(Programmer& prog, const char*& arg, int format, Failures& failed)
{
    if (is_eeprom(prog) && prog.pic.erase_first)
        usage(1, "-e erases a PIC before its file: a 24Cxx's bytes are written as the file gives them, with no erase "
                 "(-Z fills it first)");
    std::FILE* f = shiftFile(arg, hex_file);
    const std::string name = host::input_name(arg);
    if (!is_eeprom(prog)) {
        host::Result<int> cells = programIntel(prog, f, format, name);
        if (!cells)
            return cells.error();
        failed.cells += *cells;
    } else if (format == format_hex8) {
        host::Result<int> pages = programEEIntel(prog, f, format, name);
        if (!pages)
            return pages.error();
        failed.pages += *pages;
    } else {
        usage(1, "No intel hex-16 format for eeprom :(, only Intel hex8 :)");
    }
    host::close_input_file(f);
    return {};
}

host::Status load_pictools(Programmer& prog, const char*& arg, Failures& failed)
{
    require_pic(prog, "No pictools format for eeprom :(, only Intel hex :)");
    std::FILE* f = shiftFile(arg, "pictools format file");
    host::Result<int> cells = programPicTools(prog, f, host::input_name(arg));
    if (!cells)
        return cells.error();
    failed.cells += *cells;
    host::close_input_file(f);
    return {};
}

int program_ids(Programmer& prog, const char*& arg)
{
    require_pic(prog, "No program id in eeprom");
    std::int32_t typed[4];
    for (std::int32_t& word : typed)
        word = or_usage(shiftNum(arg, "id number"));
    std::uint16_t id[4];
    for (int i = 0; i < 4; ++i)
        id[i] = pic_word(typed[i], "id number");
    return programID(prog, id);
}

int program_fuses(Programmer& prog, std::int32_t word)
{
    int failed = programFuse(prog, static_cast<std::uint16_t>(word));
    prog.pic.fuses_done = true;
    return failed;
}

// The letters take the bits of the part in the socket; a part whose word has
// other bits is refused before anything is written.
host::Result<int> program_letters(Programmer& prog, const char*& arg)
{
    require_pic(prog, "No fuses in eeprom");
    const ConfigLayout layout = config_layout(*prog.chip_p);
    if (layout == ConfigLayout::own)
        return host::Failure{1, letters_refused("the " + part_name(*prog.chip_p))};
    const std::int32_t fuses = or_usage(shiftFuses(arg, fuses_what, layout));
    if (layout == ConfigLayout::either_16x84)
        host::note(either_part_note(fuses));
    return program_fuses(prog, fuses);
}

void clear_chip(Programmer& prog, Failures& failed)
{
    if (is_eeprom(prog))
        failed.pages += fill_eeprom24(prog, 0);
    else
        failed.cells += erase_chip(prog);
}

// The chip row came from the probe: no -T named one before the connection opened.
bool chip_probed = true;

host::Status select_chip(Programmer& prog, const char*& arg)
{
    const int row = chip_request(arg);
    if (row < 0)
        set_chiptype(-1);  // lists the chips
    prog.chiptype = static_cast<std::int16_t>(row);
    if (prog.chiptype < 0)
        usage(0, "no chiptype requested ");
    if (!prog.pic.progUp)
        chip_probed = prog.chiptype == 0;
    return programInit(prog);
}

// Where the run is: the first scan, and the option at hand's place in it.
struct RunPlace {
    const host::FirstScan& scan;
    std::size_t at = 0;
    const chip_info* checked_row = nullptr;  // the row -c's names were resolved against
};

// -c with a number, as always; with names (or CONFIG2:) resolved against the row.
host::Result<int> program_config_option(Programmer& prog, const char*& arg, const RunPlace& place)
{
    require_pic(prog, "No fuses in eeprom");
    if (names_config(arg))
        return program_named_config(prog, arg, place.scan, place.at);
    return program_fuses(prog, pic_word(or_usage(shiftNum(arg, fuses_what)), "configuration word"));
}

// Once the connection has opened on a row (or on another one), every -c still
// to come is resolved against it, before the option at hand acts.
host::Status names_resolved(const Programmer& prog, RunPlace& place)
{
    if (!prog.pic.progUp || prog.chip_p == place.checked_row)
        return {};
    place.checked_row = prog.chip_p;
    return check_config_names(prog, place.scan, place.at);
}

// Returns what ended the run, if anything did.
host::Status handle(Programmer& prog, const host::OptionScanner& options, int option, const RunPlace& place,
                    Failures& failed)
{
    const char* arg = options.optarg;  // the option's numbers are read from here on
    switch (option) {
    case 'x': return load_hex(prog, arg, format_hex8, failed);
    case 'y': return load_hex(prog, arg, format_hex16, failed);
    case 'p': return load_pictools(prog, arg, failed);
    case 'i': failed.cells += program_ids(prog, arg); break;
    case 'c': {
        host::Result<int> cells = program_config_option(prog, arg, place);
        if (!cells)
            return cells.error();
        failed.cells += *cells;
        break;
    }
    case 'C': {
        host::Result<int> cells = program_letters(prog, arg);
        if (!cells)
            return cells.error();
        failed.cells += *cells;
        break;
    }
    case 'e': prog.pic.erase_first = true; break;  // the file that follows erases first
    case 'z': clear_chip(prog, failed); break;
    case 'Z':
        failed.pages +=
            fill_eeprom(prog, static_cast<std::uint16_t>(or_usage(shiftNum(arg, "eeprom reset value"))), chip_probed);
        break;
    case 'T': return select_chip(prog, arg);
    case 'P': {
        if (host::Status up = progSetup(prog); !up)
            return up;
        host::Result<RelayEnd> relay =
            handleSerial(prog, static_cast<std::int16_t>(or_usage(shiftNum(arg, "serial port rate (bps)"))));
        if (!relay)
            return relay.error();
        if (*relay == RelayEnd::stopped)
            std::exit(0);
        break;
    }
    case 'Q':
        if (host::Status up = programInit(prog); !up)
            return up;
        if (host::Status closed = close_connection(prog); !closed)
            return closed;
        std::exit(0);
    case 'a':
    case 'F':
    case 'n':
    case 'O':
    case 'v':
    case 'V': break;  // taken from the first scan
    case 'h': usage(1, nullptr);
    default: usage(1, std::string("unknown option \"") + static_cast<char>(options.optopt) + "\"\n");
    }
    return {};
}

// The counters line, saying first what -e erased.
void report_counters(const Programmer& prog)
{
    if (prog.erases == 1)
        std::fputs("Erased the chip, read", stderr);
    else if (prog.erases > 1)
        std::fprintf(stderr, "Erased the chip %d times, read", prog.erases);
    else
        std::fputs("Read", stderr);
    std::fprintf(stderr, " %d cells, programmed %d\n", prog.read_w, prog.prog_w);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (std::optional<int> answered = host::answer_long_options(argc, argv, usagetxt))
        return *answered;
    const host::FirstScan scan = host::first_scan(argc, argv, option_letters);
    answer_before_lp_cfg(scan);
    check_standard_input(scan);
    check_numbers(scan);
    check_erase_places(scan);
    Programmer prog;
    if (host::Result<CfgFound> found = set_progpath(argv[0], prog.wiring); !found)
        host::fail(found.error());
    use_wiring(&prog.lines, prog.wiring);
    take_modifiers(prog, scan);
    Failures failed;
    host::OptionScanner options;
    RunPlace place{scan};
    int option;
    for (; (option = options.getopt(argc, argv, option_letters)) != -1; ++place.at) {
        if (prog.comparing_only())
            refuse_writing(option);
        // The chip's options open the connection first: the driver takes it open.
        host::Status done = !prog.pic.progUp && needs_chip(option) ? programInit(prog) : host::Status{};
        if (done)
            done = names_resolved(prog, place);
        if (done)
            done = handle(prog, options, option, place, failed);
        if (done)
            done = prog.run_status();  // a wire error, or a port that failed, stopped the driver
        // The one place a failure the library returned ends the run: the exit
        // powers the target down.
        if (!done)
            host::fail(done.error());
    }

    if (argc < 2)
        usage(1, "");
    if (only_modifiers(scan))
        std::fprintf(stderr, "%s: nothing to do: give -x, -y or -p with a file, or -i, -c, -C, -z, -Z, -T, -P or -Q\n",
                     argv[0]);
    if (prog.pic.progUp) {
        if (host::Status closed = close_connection(prog); !closed)
            host::fail(closed.error());
        report_counters(prog);
    }
    if (failed.cells)
        std::fprintf(stderr, "Failed %d cells: they do not hold what was asked\n", failed.cells);
    if (failed.pages)
        std::fprintf(stderr, "Failed %d pages: they do not hold what was asked\n", failed.pages);
    return failed.cells || failed.pages ? 3 : 0;
}
