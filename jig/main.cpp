// jig: the bench console for bringing a programmer board up by hand.
#include "device/connection.h"
#include "host/verbose.h"
#include "jig/console.h"
#include "pins/cfg_search.h"

int main(int, char* argv[])
{
    verbose = 1;
    set_progpath(argv[0]);
    progSetup(LoopbackFailure::is_reported);
    jig();
    progShutdown();
    return 0;
}
