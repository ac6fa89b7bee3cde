// Which backend a "port" setting (or, without one, the port base) asks for.
#pragma once

#include <memory>
#include <string>

#include "host/backend.h"
#include "host/port_use.h"

namespace host {

enum class BackendKind { sim, ppdev, tty, raw_io };

struct BackendChoice {
    BackendKind kind;
    std::string device;  // board file, /dev node, or empty for raw I/O
    int base;            // the port base of lp_cfg
    bool operator==(const BackendChoice&) const = default;
};

BackendChoice choose_backend(const std::string& port, int base);

// Opens a hardware backend; one that cannot be opened ends the program with a
// message that says why and what to do (status 1). The simulated board is
// opened by the port layer itself.
std::unique_ptr<PortBackend> open_backend(const BackendChoice& choice, const PortUse& use);

}  // namespace host
