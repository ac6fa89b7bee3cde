// jig: the bench console for bringing a programmer board up by hand.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "device/chip_choice.h"
#include "device/chip_table.h"
#include "device/connection.h"
#include "host/fail.h"
#include "host/getopt.h"
#include "host/long_options.h"
#include "jig/console.h"
#include "pins/cfg_search.h"

namespace {

constexpr const char* usage_text =
    "usage: %s [-T chip [-F]]\n"
    "  opens the programmer board (self-test and chip detection), then reads bench\n"
    "  commands from standard input, one a line; the list of commands is printed\n"
    "  once the board is open, and again for a line \"h\"\n"
    "  -T chip  the chip its commands work on, as cobrin -T takes it: 1684, 2416,\n"
    "           a part's name (16f84a), 0 to detect (the default), -1 to list\n"
    "  -F       go on with the -T part when the chip's device ID says another\n";

[[noreturn]] void refuse(const std::string& message, bool with_usage)
{
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, message.c_str());
    if (with_usage)
        std::fprintf(stderr, usage_text, program_invocation_short_name);
    host::end_run(1);
}

// -T and -F, before the board opens: the row the self-test and the commands take.
void take_options(Programmer& prog, int argc, char* argv[])
{
    host::OptionScanner options;
    int option;
    while ((option = options.getopt(argc, argv, "T:F")) != -1) {
        if (option == 'F') {
            prog.verify |= verify_force;
            continue;
        }
        if (option != 'T')
            refuse(std::string("unknown option \"") + static_cast<char>(options.optopt) + "\"", true);
        host::Result<int> row = chip_asked(options.optarg);
        if (!row)
            refuse(row.error().message, true);
        if (*row < 0) {
            set_chiptype(-1);  // lists the chips
            refuse("no chiptype requested", false);
        }
        prog.chiptype = static_cast<std::int16_t>(*row);
    }
    if (const char* stray = options.stopped_at())
        refuse(std::string("\"") + stray + "\" is not an option: the commands come on standard input", true);
}

}  // namespace

int main(int argc, char* argv[])
{
    // jig takes no options; -h is taken as the request for help that it is.
    if (argc > 1 && std::strcmp(argv[1], "-h") == 0)
        argv[1] = const_cast<char*>("--help");
    if (std::optional<int> answered = host::answer_long_options(argc, argv, usage_text))
        return *answered;
    Programmer prog;
    take_options(prog, argc, argv);
    prog.verbose() = 1;
    if (host::Result<CfgFound> found = set_progpath(argv[0], prog.wiring); !found)
        host::fail(found.error());
    use_wiring(&prog.lines, prog.wiring);
    // A loopback that fails is reported and the console opens anyway; a board
    // without the pins it needs ends the run.
    if (host::Status up = progSetup(prog, LoopbackFailure::is_reported); !up)
        host::fail(up.error());
    jig(prog);
    if (prog.failed())
        host::fail(prog.run_status().error());
    if (host::Status closed = close_connection(prog); !closed)
        host::fail(closed.error());
    return 0;
}
