#include "port/open_io.h"

#include "host/backend_choice.h"
#include "host/fail.h"
#include "host/result.h"
#include "pins/port_lines.h"
#include "port/backend_table.h"

namespace {

std::string board_path(const Wiring& wiring, const std::string& file)
{
    return !file.empty() && file[0] == '/' ? file : wiring.folder + file;
}

// The port layer cannot return yet: a port lp_cfg names no usable one of ends
// the run here, with the failure's message and status.
host::BackendChoice chosen(host::Result<host::BackendChoice> choice)
{
    if (!choice)
        host::fail(choice.error());
    return std::move(*choice);
}

}  // namespace

void open_io(host::Port& port, const Wiring& wiring)
{
    // Opening again while open keeps the port: cobrin -P opens the connection
    // twice, and a second open of an exclusive device would be refused.
    if (port.installed())
        return;
    int base = wiring.base & 0xFFFF;
    host::BackendChoice choice = chosen(host::choose_backend(wiring.port, base, host::system_calls(), port.verbose));
    const port::BackendRow& row = port::backend_row(choice.kind);
    port::Opening opening{choice, board_path(wiring, choice.device), wiring, port.verbose};
    host::PortLock lock = row.lock(opening);
    std::unique_ptr<host::PortBackend> backend = row.open(opening);
    backend->keep(std::move(lock));
    backend->use_lines(line_use(wiring));
    port.install(std::move(backend));
}

void close_io(host::Port& port)
{
    port.run_gathered();
    port.backend().close();
    std::string unwritten = port.backend().close_failure();
    port.remove();
    if (!unwritten.empty())
        host::fail(2, unwritten);  // the target is down, as after a dump that cannot be written
}
