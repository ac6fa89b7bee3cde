// A death test's run, set up in the child: every setting at its start, the four
// driven lines on the data register's bits 0-3 at 0x378, `backend` installed and
// the run's end guarded, as a program's connection is once open.
#pragma once

#include <memory>

#include "device/programmer.h"
#include "device/run_end.h"
#include "host/backend.h"
#include "host/delay.h"
#include "pins/line_state.h"
#include "pins/lp_cfg.h"

inline void open_four_line_board(Programmer& prog, std::unique_ptr<host::PortBackend> backend)
{
    prog.lines.loop.asked = 0;
    prog.wiring.power = 0, prog.wiring.mclr = 1, prog.wiring.clock = 2, prog.wiring.data = 3;
    backend->use_lines({host::register_lines(0), 0});
    prog.lines.install(std::move(backend));
    guard_connection(prog);
}
