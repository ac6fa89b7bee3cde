#include "host/raw_io_backend.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "host/fail.h"

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define HAVE_PORT_IO 1
#endif

namespace host {

namespace {

constexpr int register_count = 8;
constexpr int ioperm_limit = 0x400;  // ioperm covers ports below this; above needs iopl

std::string port_range(int base)
{
    char text[40];
    std::snprintf(text, sizeof text, "0x%x-0x%x", base, base + register_count - 1);
    return text;
}

[[noreturn]] void refuse(int base, const std::string& why)
{
    fail(1, "cannot access I/O ports " + port_range(base) + ": " + why +
                "; raw port access needs root (CAP_SYS_RAWIO). As an ordinary user, "
                "write \"port = /dev/parport0\" (group lp) or \"port = /dev/ttyS0\" "
                "(group dialout) in lp_cfg");
}

#ifdef HAVE_PORT_IO
class RawIoBackend final : public PortBackend {
public:
    explicit RawIoBackend(int base) : base_(base) {}
    void out(int port, std::uint8_t byte) override { outb(byte, static_cast<unsigned short>(port)); }
    std::uint8_t in(int port) override { return inb(static_cast<unsigned short>(port)); }
    void close() override { release(); }

private:
    void release()
    {
        if (base_ + register_count <= ioperm_limit)
            ioperm(static_cast<unsigned long>(base_), register_count, 0);
        else
            iopl(0);
    }
    int base_;
};
#endif

}  // namespace

std::unique_ptr<PortBackend> open_raw_io(int base)
{
    if (geteuid() != getuid())
        refuse(base, "refused in a set-user-ID program");
#ifdef HAVE_PORT_IO
    int rc = base + register_count <= ioperm_limit
                 ? ioperm(static_cast<unsigned long>(base), register_count, 1)
                 : iopl(3);
    if (rc != 0)
        refuse(base, std::strerror(errno));
    return std::make_unique<RawIoBackend>(base);
#else
    refuse(base, "this processor has no I/O port instructions");
#endif
}

}  // namespace host
