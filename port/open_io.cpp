#include "port/open_io.h"

#include "host/backend_choice.h"
#include "host/result.h"
#include "pins/port_lines.h"
#include "port/backend_table.h"

namespace {

std::string board_path(const Wiring& wiring, const std::string& file)
{
    return !file.empty() && file[0] == '/' ? file : wiring.folder + file;
}

}  // namespace

host::Status open_io(host::Port& port, const Wiring& wiring)
{
    // Opening again while open keeps the port: cobrin -P opens the connection
    // twice, and a second open of an exclusive device would be refused.
    if (port.installed())
        return {};
    int base = wiring.base & 0xFFFF;
    host::Result<host::BackendChoice> choice =
        host::choose_backend(wiring.port, base, host::system_calls(), port.verbose);
    if (!choice)
        return choice.error();
    const port::BackendRow& row = port::backend_row(choice->kind);
    port::Opening opening{*choice, board_path(wiring, choice->device), wiring, port.verbose};
    host::Result<host::PortLock> lock = row.lock(opening);
    if (!lock)
        return lock.error();
    host::Result<std::unique_ptr<host::PortBackend>> backend = row.open(opening);
    if (!backend)
        return backend.error();
    (*backend)->keep(std::move(*lock));
    (*backend)->use_lines(line_use(wiring));
    port.install(std::move(*backend));
    return {};
}

host::Status close_io(host::Port& port)
{
    port.run_gathered();
    port.backend().close();
    std::string unwritten = port.backend().close_failure();
    port.remove();
    if (!unwritten.empty())
        return host::Failure{2, unwritten};  // the target is down, as after a dump that cannot be written
    return {};
}
