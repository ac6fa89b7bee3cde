#include "host/backend_choice.h"

#include "host/fail.h"
#include "host/ppdev_backend.h"
#include "host/raw_io_backend.h"
#include "host/tty_backend.h"

namespace host {

namespace {

struct KnownBase {
    int base;
    BackendKind kind;
    const char* device;
};

// The usual addresses of PC parallel and serial ports, and the Linux devices
// that stand for them.
constexpr KnownBase known_bases[] = {
    {0x378, BackendKind::ppdev, "/dev/parport0"},
    {0x278, BackendKind::ppdev, "/dev/parport1"},
    {0x3BC, BackendKind::ppdev, "/dev/parport2"},
    {0x3F8, BackendKind::tty, "/dev/ttyS0"},
    {0x2F8, BackendKind::tty, "/dev/ttyS1"},
    {0x3E8, BackendKind::tty, "/dev/ttyS2"},
    {0x2E8, BackendKind::tty, "/dev/ttyS3"},
};

bool starts_with(const std::string& s, const char* prefix)
{
    return s.rfind(prefix, 0) == 0;
}

std::unique_ptr<PortBackend> opened(OpenResult result)
{
    if (!result.backend)
        fail(1, result.refusal);
    return std::move(result.backend);
}

}  // namespace

BackendChoice choose_backend(const std::string& port, int base)
{
    if (starts_with(port, "sim:"))
        return {BackendKind::sim, port.substr(4), base};
    if (port == "io")
        return {BackendKind::raw_io, "", base};
    if (starts_with(port, "/dev/parport"))
        return {BackendKind::ppdev, port, base};
    if (starts_with(port, "/dev/"))
        return {BackendKind::tty, port, base};
    if (!port.empty())
        fail(1, "unknown port \"" + port + "\" in lp_cfg; use sim:FILE, /dev/parportN, /dev/ttyXXX or io");
    for (const KnownBase& known : known_bases)
        if (known.base == base)
            return {known.kind, known.device, base};
    return {BackendKind::raw_io, "", base};
}

std::unique_ptr<PortBackend> open_backend(const BackendChoice& choice, const PortUse& use)
{
    switch (choice.kind) {
    case BackendKind::ppdev:
        return opened(open_ppdev(choice.device, choice.base));
    case BackendKind::tty:
        return opened(open_tty(choice.device, choice.base, use));
    case BackendKind::sim:
        fail(1, "internal error: the simulated board is opened by open_io");
    case BackendKind::raw_io:
        break;
    }
    if (choice.base == 0)
        fail(1, "no port configured: lp_cfg has neither a \"port\" nor a \"base\" line "
                "(for example \"port = /dev/parport0\" or \"base = 0x378\")");
    return open_raw_io(choice.base);
}

}  // namespace host
