// The serial relay's register traffic, and its data path through a real tty:
// a pseudo-terminal whose other end plays the target.
#include "cobrin/serial_relay.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "device/pic_driver.h"
#include "host/delay.h"
#include "pins/line_state.h"
#include "pins/lp_cfg.h"
#include "port/open_io.h"
#include "port/tty_backend.h"
#include "support/captured_stream.h"
#include "support/recording_backend.h"

namespace {

using support::PortAccess;
using support::RecordingBackend;
using support::wrote;

constexpr int com1 = 0x3F8;

class RelayTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto owned = std::make_unique<RecordingBackend>();
        backend = owned.get();
        backend->spend_busy_waits = false;
        prog.lines.install(std::move(owned));
        prog.pic.progUp = true;  // no pins configured: the reset writes nothing
    }
    void TearDown() override { prog.lines.remove(); }
    RecordingBackend* backend = nullptr;
    Programmer prog;
};

TEST_F(RelayTest, ProgramsTheUartStraightToThePort)
{
    program_uart(prog.lines, com1, 12);
    EXPECT_EQ(backend->log,
              (std::vector<PortAccess>{wrote(com1 + 4, 0x01), wrote(com1 + 3, 0x83), wrote(com1 + 0, 0x0C),
                                       wrote(com1 + 1, 0x00), wrote(com1 + 3, 0x03)}));
    backend->log.clear();
    program_uart(prog.lines, com1, 57600);
    EXPECT_EQ(backend->log[2], wrote(com1 + 0, 0x00));
    EXPECT_EQ(backend->log[3], wrote(com1 + 1, 0xE1));
}

// Refused: a word on the error stream, the UART left alone, 0 for the caller.
TEST_F(RelayTest, RefusalsTouchNoUart)
{
    struct Row {
        int base;
        std::int16_t speed;
        const char* err;
    };
    const Row rows[] = {
        {0x378, 9600, "Sorry, no serial port connected\n"},
        {0x2E8, 0, "Serial port at 0 baud (0x0000)\nsorry, unsupported speed\n"},
        {0x3E8, 1, "Serial port at 1 baud (0xc200)\nsorry, unsupported speed\n"},
        {0x2F8, -15872, "Serial port at -15872 baud (0xfff9)\nsorry, unsupported speed\n"},
    };
    for (const Row& r : rows) {
        prog.wiring.base = static_cast<std::int16_t>(r.base);
        backend->log.clear();
        support::CapturedStream captured_err(stderr);
        EXPECT_EQ(handleSerial(prog, r.speed).value(), RelayEnd::not_started);
        EXPECT_EQ(captured_err.text(), r.err);
        EXPECT_TRUE(backend->log.empty()) << r.base << " " << r.speed;
    }
}

// The real kernel for a pseudo-terminal, which has no modem-control lines:
// those calls are answered here.
class PtyCalls final : public host::DeviceCalls {
public:
    int open(const std::string& path, int flags) override { return real_.open(path, flags); }
    int ioctl(int fd, unsigned long request, void* arg) override
    {
        if (request == TIOCMGET) {
            *static_cast<int*>(arg) = 0;
            return 0;
        }
        if (request == TIOCMSET) {
            modem_lines = *static_cast<int*>(arg);
            return 0;
        }
        if (request == TIOCMBIC)
            return 0;
        return real_.ioctl(fd, request, arg);
    }
    long read(int fd, void* buffer, std::size_t count) override { return real_.read(fd, buffer, count); }
    int wait_readable(int fd, int timeout_ms) override { return real_.wait_readable(fd, timeout_ms); }
    void close(int fd) override { real_.close(fd); }
    int lock(int fd) override { return real_.lock(fd); }
    std::string lock_holder(int fd) override { return real_.lock_holder(fd); }
    std::string group_of(const std::string& path) override { return real_.group_of(path); }
    std::optional<std::string> read_text(const std::string& path) override { return real_.read_text(path); }
    std::vector<std::string> list_folder(const std::string& path) override { return real_.list_folder(path); }
    int ioperm(unsigned long from, unsigned long num, bool on) override { return real_.ioperm(from, num, on); }
    unsigned real_uid() override { return real_.real_uid(); }
    unsigned effective_uid() override { return real_.effective_uid(); }
    std::string driver_of(const std::string& device) override { return real_.driver_of(device); }
    std::chrono::nanoseconds monotonic() override { return real_.monotonic(); }
    void sleep_for(std::chrono::nanoseconds length) override { real_.sleep_for(length); }

    int modem_lines = -1;

private:
    host::DeviceCalls& real_ = host::system_calls();
};

class RelayOnAPty : public testing::Test {
protected:
    void SetUp() override
    {
        target = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(target, 0);
        ASSERT_EQ(grantpt(target), 0);
        ASSERT_EQ(unlockpt(target), 0);
        port = ptsname(target);
        // Opened before the relay's exclusive open, to look at the settings it makes.
        observer = ::open(port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(observer, 0);
        host::OpenResult opened = host::open_tty(port, com1, {}, calls);
        ASSERT_TRUE(opened.backend) << opened.refusal;
        prog.lines.install(std::move(opened.backend));
        alarm(20);  // a relay that never sees the bytes ends the test instead of hanging it
    }
    void TearDown() override
    {
        alarm(0);
        EXPECT_TRUE(close_io(prog.lines).has_value());
        ::close(observer);
        ::close(target);
    }
    termios2 port_settings() const
    {
        termios2 t{};
        ioctl(observer, TCGETS2, &t);
        return t;
    }
    void target_sends(const std::string& bytes) const
    {
        ASSERT_EQ(::write(target, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    std::string relayed(int count)
    {
        support::CapturedStream captured_err(stderr);
        for (int i = 0; i < count; ++i)
            relay_byte(prog.lines, com1, relay);
        return captured_err.text();
    }

    PtyCalls calls;
    int target = -1;    // the target's end
    int observer = -1;  // the port's end, beside the relay's
    std::string port;
    Programmer prog;
    RelayState relay;
};

TEST_F(RelayOnAPty, SetsTheSpeedAndShowsWhatArrives)
{
    program_uart(prog.lines, com1, 12);
    termios2 t = port_settings();
    EXPECT_EQ(t.c_cflag & CBAUD, unsigned(B9600));
    EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS), unsigned(CS8));
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(calls.modem_lines, TIOCM_DTR) << "DTR on, RTS off";

    target_sends("hi%\x01\n");
    EXPECT_EQ(relayed(5), "hi%\n");
    prog.verbose() = 1;
    target_sends("A");
    EXPECT_EQ(relayed(1), "rx [     6] [0x60] 0x41 A\n");
}

TEST_F(RelayOnAPty, ARateWithoutANameIsSetAsAskedWithANote)
{
    support::CapturedStream captured_err(stderr);
    program_uart(prog.lines, com1, 115);
    EXPECT_EQ(captured_err.text(), std::string(program_invocation_short_name) +
                                       ": note: the divisor 115 asks for 1002 bit/s, not a "
                                       "standard rate; " +
                                       port + " runs at 1002 bit/s\n");
    termios2 t = port_settings();
    EXPECT_EQ(t.c_cflag & CBAUD, unsigned(BOTHER));
    EXPECT_EQ(t.c_ospeed, 1002u);
}

}  // namespace
