// One row for each kind of port: how it is held and how it is opened, from the
// choice lp_cfg makes (host/backend_choice.h).
#pragma once

#include <memory>
#include <string>

#include "host/backend.h"
#include "host/backend_choice.h"
#include "host/port_lock.h"
#include "host/result.h"
#include "pins/wiring.h"

namespace port {

struct Opening {
    host::BackendChoice choice;
    std::string board;  // the board file's path, for the kinds that simulate a board
    const Wiring& wiring;
    int verbose = 0;  // the run's -v: opening a chip that detaches a driver says so
};

struct BackendRow {
    host::BackendKind kind;
    // What keeps the port this program's alone, taken before it opens: opening
    // a port can already move its lines (a reset FTDI chip, a rewritten image
    // file). A second program is refused (status 1) with the holder's name.
    host::Result<host::PortLock> (*lock)(const Opening& opening);
    // A port that cannot be opened is refused with what went wrong and what to
    // do (status 1).
    host::Result<std::unique_ptr<host::PortBackend>> (*open)(const Opening& opening);
};

// Every kind has its row.
const BackendRow& backend_row(host::BackendKind kind);

}  // namespace port
