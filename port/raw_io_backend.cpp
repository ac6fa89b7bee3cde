/*
 * Reaches a port's registers directly with the processor's I/O instructions, once the kernel has
 * granted access through ioperm. open_raw_io checks the user IDs, asks for the range and only then
 * builds the backend; a failure on the way becomes a message that says which other way to the port
 * is open. The backend hands line levels to a RegisterShadow, which is given the backend itself as
 * its registers. On processors other than x86 only the refusal is built.
 */
#include "port/raw_io_backend.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/register_shadow.h"
#include "host/result.h"

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
// Guards both the class and the branch of open_raw_io that builds it, since sys/io.h and its
// instructions are used only on x86.
#define HAVE_PORT_IO 1
#endif

namespace host {

namespace {

// One count serves the grant, its withdrawal and the range in the messages, so that all three
// cover the same ports.
constexpr int register_count = 8;

constexpr const char* through_a_driver =
    "reach the port through its driver instead: write \"port = /dev/parport0\" (group lp) or "
    "\"port = /dev/ttyS0\" (group dialout) in lp_cfg";

std::string port_range(int base)
{
    char text[40];
    // The end is inclusive: base 0x378 gives "0x378-0x37f".
    std::snprintf(text, sizeof text, "0x%x-0x%x", base, base + register_count - 1);
    return text;
}

Failure refusal(int base, const std::string& why)
{
    return {1, "cannot access I/O ports " + port_range(base) + ": " + why};
}

// Used both for a set-user-ID program and for an ordinary user's EPERM; `why` says which it was.
Failure needs_root(int base, const std::string& why)
{
    return refusal(base, why +
                             "; raw port access needs root (CAP_SYS_RAWIO). As an ordinary user, "
                             "write \"port = /dev/parport0\" (group lp) or \"port = /dev/ttyS0\" "
                             "(group dialout) in lp_cfg");
}

// ioperm refuses with ENOSYS when the kernel is built without
// CONFIG_X86_IOPL_IOPERM, and with EPERM without CAP_SYS_RAWIO or when the
// kernel is locked down (LOCKDOWN_IOPORT): to root, only the last two.
Failure ioperm_refused(int base, int err, bool root)
{
    std::string reason = std::string("(") + std::strerror(err) + ")";
    if (err == ENOSYS)
        return refusal(base,
                       "this kernel has no raw port access, not even for root: it is built without "
                       "CONFIG_X86_IOPL_IOPERM " +
                           reason + "; " + through_a_driver);
    // Root is told apart before the general EPERM case, because advice to become root would be no
    // help to it.
    if (err == EPERM && root)
        return refusal(base, "the kernel refuses raw port access even to root " + reason +
                                 ": it is locked down (/sys/kernel/security/lockdown shows how; Secure Boot locks "
                                 "it, and dmesg then says \"raw io port access is restricted\"), or this process "
                                 "lacks CAP_SYS_RAWIO (as in a container); " +
                                 through_a_driver);
    if (err == EPERM)
        return needs_root(base, std::strerror(err));
    return refusal(base, std::string(std::strerror(err)) + "; " + through_a_driver);
}

#ifdef HAVE_PORT_IO
// To be built only after ioperm has granted the range: open_ starts out true, and without the
// grant the first inb or outb would end the process with a fault.
class RawIoBackend final : public PortBackend, public Registers {
public:
    RawIoBackend(int base, DeviceCalls& calls) : base_(base), calls_(calls), lines_(*this, base) {}
    ~RawIoBackend() override { close(); }
    void use_lines(const LineUse& use) override { lines_.use(use); }
    void drive(LineMask levels, DriveHints hints) override { lines_.drive(levels, hints); }
    LineMask sense() override { return lines_.sense(); }
    // outb takes the value first and the port second, the reverse of this method's order.
    void out(int port, std::uint8_t byte) override { outb(byte, static_cast<unsigned short>(port)); }
    std::uint8_t in(int port) override { return inb(static_cast<unsigned short>(port)); }
    Registers* registers() override { return this; }
    void close() override
    {
        // The flag lets the destructor follow an explicit close without withdrawing the range
        // twice.
        if (open_)
            calls_.ioperm(static_cast<unsigned long>(base_), register_count, false);
        open_ = false;
    }

private:
    int base_;
    DeviceCalls& calls_;
    bool open_ = true;
    RegisterShadow lines_;
};
#endif

}  // namespace

Result<std::unique_ptr<PortBackend>> open_raw_io(int base, DeviceCalls& calls)
{
    // The IDs differ when a set-user-ID bit raised the rights; under sudo both are 0 and the check
    // passes. It stands before ioperm so that no access is granted first.
    if (calls.effective_uid() != calls.real_uid())
        return needs_root(base, "refused in a set-user-ID program");
#ifdef HAVE_PORT_IO
    // The kernel grants ports to the calling thread, so the registers must be used from this one
    // or from threads it starts later.
    int rc = calls.ioperm(static_cast<unsigned long>(base), register_count, true);
    if (rc < 0)
        return ioperm_refused(base, -rc, calls.effective_uid() == 0);
    return std::make_unique<RawIoBackend>(base, calls);
#else
    return refusal(base, std::string("this processor has no I/O port instructions; ") + through_a_driver);
#endif
}

}  // namespace host
