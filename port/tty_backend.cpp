#include "port/tty_backend.h"

#include <fcntl.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <utility>

#include "host/fail.h"
#include "host/register_shadow.h"
#include "host/register_slots.h"
#include "host/uart_registers.h"
#include "port/tty_drivers.h"
#include "port/tty_speed.h"

namespace host {

namespace {

// The kernel's modem-control bits for the 8250's OUT1, OUT2 and loopback (from
// <asm/termios.h>, which clashes with the C library's ioctl types).
constexpr int tiocm_out1 = 0x2000;
constexpr int tiocm_out2 = 0x4000;
constexpr int tiocm_loop = 0x8000;

// An LSR poll that finds the line idle right after another one did waits this
// long in the kernel rather than spinning; the kernel keeps what arrives meanwhile.
constexpr int idle_wait_ms = 10;

struct ModemBit {
    int tiocm;
    std::uint8_t msr;
};

constexpr ModemBit modem_inputs[] = {
    {TIOCM_CTS, uart::msr_cts},
    {TIOCM_DSR, uart::msr_dsr},
    {TIOCM_RNG, uart::msr_ri},
    {TIOCM_CAR, uart::msr_dcd},
};

// What the open found and settled on.
struct TtySetup {
    termios2 saved;   // the port's own settings, put back on close
    int kept_lines;   // OUT1, OUT2, loopback as the driver had them
    bool drives_txd;  // the board takes a line from TxD (the break)
    std::chrono::nanoseconds sense_settle;
};

class TtyBackend final : public PortBackend, public Registers {
public:
    TtyBackend(std::string device, int fd, int base, DeviceCalls& calls, const TtySetup& setup)
        : device_(std::move(device)),
          fd_(fd),
          base_(base),
          calls_(calls),
          setup_(setup),
          lines_(*this, base)
    {
        changed();  // the open itself changed the outputs
    }
    ~TtyBackend() override { close(); }

    void use_lines(const LineUse& use) override { lines_.use(use); }
    void drive(LineMask levels, DriveHints hints) override { lines_.drive(levels, hints); }
    LineMask sense() override { return lines_.sense(); }

    void out(int port, std::uint8_t byte) override
    {
        switch (slot_of(port)) {
        case uart::dll:  // without DLAB the transmitter: the programs never transmit
            if (dlab())
                divisor_ = static_cast<std::uint16_t>((divisor_ & 0xFF00) | byte);
            break;
        case uart::dlm:
            if (dlab())
                divisor_ = static_cast<std::uint16_t>((divisor_ & 0x00FF) | (byte << 8));
            else
                ier_ = byte;
            break;
        case uart::lcr: write_line_control(byte); break;
        case uart::mcr: write_modem_control(byte); break;
        default: break;
        }
    }

    std::uint8_t in(int port) override
    {
        switch (slot_of(port)) {
        case uart::rbr: return dlab() ? static_cast<std::uint8_t>(divisor_ & 0xFF) : receive();
        case uart::dlm: return dlab() ? static_cast<std::uint8_t>(divisor_ >> 8) : ier_;
        case uart::lcr: return lcr_;
        case uart::mcr: return mcr_;
        case uart::lsr: return line_status();
        case uart::msr: return modem_status();
        default: return 0xFF;
        }
    }

    Registers* registers() override { return this; }

    void close() override
    {
        if (fd_ < 0)
            return;
        calls_.ioctl(fd_, TCSETS2, &setup_.saved);  // the port's own settings again
        calls_.close(fd_);
        fd_ = -1;
    }

private:
    // The UART's eight registers.
    int slot_of(int port) const
    {
        int slot = port - base_;
        if (slot < 0 || slot >= slot_count)
            no_such_register(device_, port, base_, slot_count);
        return slot;
    }

    bool dlab() const { return lcr_ & uart::lcr_dlab; }

    void call(unsigned long request, const char* name, void* arg)
    {
        int rc = calls_.ioctl(fd_, request, arg);
        if (rc < 0)
            lost(name, -rc);
    }

    // The first failure is kept for the run to end with; the power-down on the
    // way out still tries every line.
    void lost(const char* call, int err) { failed(device_lost(device_, call, err)); }

    // Bit 6 holds TxD at space (the break), for a board wired to TxD alone:
    // other boards work on adapters whose drivers have no break control.
    // Clearing DLAB after a divisor write is the moment the UART's speed takes effect.
    void write_line_control(std::uint8_t byte)
    {
        bool break_on = byte & uart::lcr_break;
        if (setup_.drives_txd) {
            call(break_on ? TIOCSBRK : TIOCCBRK, break_on ? "TIOCSBRK" : "TIOCCBRK", nullptr);
            changed();
        }
        bool divisor_done = dlab() && !(byte & uart::lcr_dlab);
        lcr_ = byte;
        if (divisor_done && divisor_ != 0)
            apply_divisor();
    }

    // DTR and RTS in one call. OUT1, OUT2 and loopback stay as the driver keeps
    // them: on a PC port OUT2 gates the UART's interrupt, and without it the
    // kernel would receive nothing.
    void write_modem_control(std::uint8_t byte)
    {
        mcr_ = byte;
        set_modem_lines();
    }

    void set_modem_lines()
    {
        int lines = setup_.kept_lines;
        if (mcr_ & uart::mcr_dtr)
            lines |= TIOCM_DTR;
        if (mcr_ & uart::mcr_rts)
            lines |= TIOCM_RTS;
        call(TIOCMSET, "TIOCMSET", &lines);
        changed();
    }

    // An output line changed now, as far as a sense sample is concerned.
    void changed()
    {
        if (setup_.sense_settle > std::chrono::nanoseconds::zero())
            changed_at_ = calls_.monotonic();
    }

    // Some drivers answer TIOCMGET from a copy the device refreshes later: a
    // sample waits until the status has had time to follow the last change.
    void settle()
    {
        if (setup_.sense_settle <= std::chrono::nanoseconds::zero())
            return;
        std::chrono::nanoseconds ready = changed_at_ + setup_.sense_settle;
        for (auto now = calls_.monotonic(); now < ready; now = calls_.monotonic())
            calls_.sleep_for(ready - now);
    }

    std::uint8_t modem_status()
    {
        settle();
        int lines = 0;
        call(TIOCMGET, "TIOCMGET", &lines);
        std::uint8_t msr = 0;
        for (const ModemBit& bit : modem_inputs)
            if (lines & bit.tiocm)
                msr |= bit.msr;
        return msr;
    }

    std::uint8_t line_status()
    {
        int ready = calls_.wait_readable(fd_, idle_ ? idle_wait_ms : 0);
        if (ready < 0)
            lost("poll", -ready);
        idle_ = ready == 0;
        std::uint8_t lsr = uart::lsr_thr_empty | uart::lsr_transmitter_empty;
        return ready ? static_cast<std::uint8_t>(lsr | uart::lsr_data_ready) : lsr;
    }

    // Like the UART's buffer, a read with nothing new gives the last byte again.
    // Nothing new is EAGAIN; end of file is a tty that hung up (an adapter
    // pulled out), which would read 0 for ever.
    std::uint8_t receive()
    {
        std::uint8_t byte = 0;
        long n = calls_.read(fd_, &byte, 1);
        if (n == 0)
            lost("read", EIO);
        else if (n < 0 && n != -EAGAIN)
            lost("read", static_cast<int>(-n));
        if (n == 1)
            received_ = byte;
        idle_ = false;
        return received_;
    }

    void apply_divisor()
    {
        TtySpeed want = speed_for_divisor(divisor_);
        termios2 t{};
        call(TCGETS2, "TCGETS2", &t);
        set_speed(t, want);
        int rc = calls_.ioctl(fd_, TCSETS2, &t);
        if (rc == -EINVAL && want.code == BOTHER) {
            set_speed(t, nearest_standard(want.rate));  // a driver that takes only the named rates
            rc = calls_.ioctl(fd_, TCSETS2, &t);
        }
        if (rc < 0)
            lost("TCSETS2", -rc);
        // Leaving B0 raises DTR and RTS (uart_set_termios, and the USB drivers'
        // set_termios): a port whose saved speed was B0 would get RTS back.
        set_modem_lines();
        call(TCGETS2, "TCGETS2", &t);
        if (want.code == BOTHER || t.c_ospeed != want.rate)
            note("note: the divisor " + std::to_string(divisor_) + " asks for " + std::to_string(want.rate) +
                 " bit/s, not a standard rate; " + device_ + " runs at " + std::to_string(t.c_ospeed) + " bit/s");
    }

    std::string device_;
    int fd_;
    int base_;
    DeviceCalls& calls_;
    TtySetup setup_;
    RegisterShadow lines_;
    std::chrono::nanoseconds changed_at_{};
    std::uint8_t lcr_ = 0, mcr_ = 0, ier_ = 0, received_ = 0;
    std::uint16_t divisor_ = 0;
    bool idle_ = false;
};

// TIOCSBRK and TIOCCBRK without break control: ENOTTY from the usb-serial
// core (serial_break) and from CP2105's second port (cp210x_break_ctl),
// EOPNOTSUPP from CDC-ACM devices without the capability (acm_tty_break_ctl).
bool no_break_control(int err) { return err == ENOTTY || err == EOPNOTSUPP; }

// The row of the port's driver; a board on TxD hears of a break that may not hold.
const TtyDriver& driver_row(const std::string& device, const PortUse& use, DeviceCalls& calls)
{
    std::string name = calls.driver_of(device);
    const TtyDriver& driver = tty_driver(name);
    if (use.drives_txd && driver.may_simulate_break)
        note(break_not_held(device, name));
    return driver;
}

}  // namespace

OpenResult open_tty(const std::string& device, int base, const PortUse& use, DeviceCalls& calls)
{
    // Not the controlling terminal, and no wait for a carrier that a board never raises.
    int fd = calls.open(device, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return refused(DeviceKind::serial, device, -fd, calls);
    // TIOCEXCL does not stop root: the lock keeps out every program of ours, and
    // comes before the lines are lowered, which would cut into the holder's run.
    if (int rc = calls.lock(fd); rc < 0) {
        OpenResult why = lock_refused(DeviceKind::serial, device, fd, -rc, calls);
        calls.close(fd);
        return why;
    }
    // Opening raised DTR and RTS (tty_port_block_til_ready, unless the port's
    // saved speed is B0); a board can take them for power or MCLR. They go
    // down first of all; the register shadow believes every line at 0.
    // TIOCMBIC clears only these two and reaches the same driver call as TIOCMSET.
    int dtr_rts = TIOCM_DTR | TIOCM_RTS;
    int cleared = calls.ioctl(fd, TIOCMBIC, &dtr_rts);
    auto give_up = [&](OpenResult why) {
        calls.close(fd);
        return why;
    };
    termios2 saved{};
    if (int rc = calls.ioctl(fd, TCGETS2, &saved); rc < 0)
        return give_up(refused(DeviceKind::serial, device, -rc, calls));
    if (cleared < 0)
        return give_up(no_modem_lines(device, -cleared));
    if (int rc = calls.ioctl(fd, TIOCEXCL, nullptr); rc < 0)
        return give_up(refused(DeviceKind::serial, device, -rc, calls));
    int lines = 0;
    if (int rc = calls.ioctl(fd, TIOCMGET, &lines); rc < 0)
        return give_up(no_modem_lines(device, -rc));
    termios2 raw = saved;
    make_raw(raw);
    if (int rc = calls.ioctl(fd, TCSETS2, &raw); rc < 0)
        return give_up(refused(DeviceKind::serial, device, -rc, calls));
    // TxD idle, and the proof that the driver can hold it at space.
    if (int rc = use.drives_txd ? calls.ioctl(fd, TIOCCBRK, nullptr) : 0; rc < 0)
        return give_up(no_break_control(-rc) ? cannot_drive_txd(device, -rc)
                                             : refused(DeviceKind::serial, device, -rc, calls));
    const TtyDriver& driver = driver_row(device, use, calls);
    TtySetup setup{saved, lines & (tiocm_out1 | tiocm_out2 | tiocm_loop), use.drives_txd,
                   use.sense_us >= 0 ? std::chrono::microseconds(use.sense_us) : driver.sense_settle};
    return {std::make_unique<TtyBackend>(device, fd, base, calls, setup), ""};
}

}  // namespace host
