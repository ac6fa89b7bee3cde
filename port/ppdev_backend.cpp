#include "port/ppdev_backend.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <cstdint>
#include <utility>

#include "host/register_shadow.h"
#include "host/register_slots.h"

namespace host {

namespace {

class PpdevBackend final : public PortBackend, public Registers {
public:
    PpdevBackend(std::string device, int fd, int base, ParallelRest rest, DeviceCalls& calls)
        : device_(std::move(device)),
          fd_(fd),
          base_(base),
          calls_(calls),
          written_{rest.data, 0, rest.control},
          lines_(*this, base)
    {
        lines_.start_at(data_slot, rest.data);
        lines_.start_at(control_slot, rest.control);
    }
    ~PpdevBackend() override { close(); }

    void use_lines(const LineUse& use) override { lines_.use(use); }
    void drive(LineMask levels, DriveHints hints) override { lines_.drive(levels, hints); }
    LineMask sense() override { return lines_.sense(); }

    // The bytes go to the registers as they are: the pin numbers of lp_cfg name
    // register bits, so the port's own inversions are the configuration's business.
    void out(int port, std::uint8_t byte) override
    {
        int slot = slot_of(port);
        if (slot == status_slot)
            return;  // read-only: the register shadow writes its wanted byte back, which changes nothing
        call(slot == data_slot ? PPWDATA : PPWCONTROL, slot == data_slot ? "PPWDATA" : "PPWCONTROL", &byte);
        written_[slot] = byte;
    }

    // The output registers read back what was last written to them.
    std::uint8_t in(int port) override
    {
        int slot = slot_of(port);
        if (slot != status_slot)
            return written_[slot];
        std::uint8_t byte = 0;
        call(PPRSTATUS, "PPRSTATUS", &byte);
        return byte;
    }

    Registers* registers() override { return this; }

    void close() override
    {
        if (fd_ < 0)
            return;
        calls_.ioctl(fd_, PPRELEASE, nullptr);
        calls_.close(fd_);
        fd_ = -1;
    }

private:
    // Data, status and control: a parallel port has no more.
    int slot_of(int port) const
    {
        int slot = port - base_;
        if (slot < data_slot || slot > control_slot)
            no_such_register(device_, port, base_, control_slot + 1);
        return slot;
    }

    // The first failure is kept for the run to end with; the power-down on the
    // way out still tries every line.
    void call(unsigned long request, const char* name, std::uint8_t* byte)
    {
        if (int rc = calls_.ioctl(fd_, request, byte); rc < 0)
            failed(device_lost(device_, name, -rc));
    }

    std::string device_;
    int fd_;
    int base_;
    DeviceCalls& calls_;
    std::uint8_t written_[3];
    RegisterShadow lines_;
};

}  // namespace

OpenResult open_ppdev(const std::string& device, int base, ParallelRest rest, DeviceCalls& calls)
{
    int fd = calls.open(device, O_RDWR);
    if (fd < 0)
        return refused(DeviceKind::parallel, device, -fd, calls);
    // PPEXCL keeps out only other ppdev users (not lp, not a program with ioperm):
    // the lock keeps out every program of ours, before any line is touched.
    if (int rc = calls.lock(fd); rc < 0) {
        OpenResult why = lock_refused(DeviceKind::parallel, device, fd, -rc, calls);
        calls.close(fd);
        return why;
    }
    // Exclusive first: no printer driver or other program may touch the lines
    // while the board is driven (another ppdev user makes the claim fail, with
    // ENXIO). The claim itself writes the driver's starting control byte (c2 and
    // c3 set), and no ioctl can change that before it: so the control register
    // gets the board's off levels next, before anything else, and the data
    // register after it.
    const std::pair<unsigned long, void*> steps[] = {
        {PPEXCL, nullptr}, {PPCLAIM, nullptr}, {PPWCONTROL, &rest.control}, {PPWDATA, &rest.data}};
    for (const auto& [request, arg] : steps) {
        int rc = calls.ioctl(fd, request, arg);
        if (rc < 0) {
            calls.close(fd);
            return refused(DeviceKind::parallel, device, -rc, calls);
        }
    }
    return {std::make_unique<PpdevBackend>(device, fd, base, rest, calls), ""};
}

}  // namespace host
