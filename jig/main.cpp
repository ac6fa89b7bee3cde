// jig: the bench console for bringing a programmer board up by hand.
#include <cstring>
#include <optional>

#include "device/connection.h"
#include "host/long_options.h"
#include "jig/console.h"
#include "pins/cfg_search.h"

namespace {

constexpr const char* usage_text =
    "usage: %s\n"
    "  opens the programmer board (self-test and chip detection), then reads bench\n"
    "  commands from standard input, one a line; the list of commands is printed\n"
    "  once the board is open, and again for a line \"h\"\n";

}  // namespace

int main(int argc, char* argv[])
{
    // jig takes no options; -h is taken as the request for help that it is.
    if (argc > 1 && std::strcmp(argv[1], "-h") == 0)
        argv[1] = const_cast<char*>("--help");
    if (std::optional<int> answered = host::answer_long_options(argc, argv, usage_text))
        return *answered;
    Programmer prog;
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
