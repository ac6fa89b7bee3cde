#include "port/tty_backend.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include "support/captured_stream.h"
#include "support/fake_kernel.h"

namespace {

using support::Call;
using support::FakeKernel;

constexpr int base = 0x3F8;
constexpr int out2 = 0x4000;  // the kernel's bit for the 8250's OUT2

struct Access {
    bool write;
    int slot;
    std::uint8_t byte;  // written, or expected from the read
};

struct MappingCase {
    const char* name;
    std::vector<Access> accesses;
    std::vector<Call> calls;
    std::string input = "";  // bytes waiting on the line
};

void PrintTo(const MappingCase& c, std::ostream* os) { *os << c.name; }

// A tty whose driver keeps OUT2 on, as a PC serial port's does, for a board
// wired to TxD as well.
class TtyOnFakeKernel {
public:
    explicit TtyOnFakeKernel(host::PortUse use = {.drives_txd = true}, std::map<std::string, int> errors = {})
    {
        kernel.errors = std::move(errors);
        kernel.modem_lines = out2 | TIOCM_DTR | TIOCM_RTS;
        kernel.line.c_cflag = B1200 | CS7 | PARENB | CRTSCTS | HUPCL;
        kernel.line.c_lflag = ICANON | ECHO | ISIG;
        kernel.line.c_iflag = ICRNL | IXON;
        kernel.line.c_ospeed = kernel.line.c_ispeed = 1200;
        opened = host::open_tty("/dev/ttyUSB0", base, use, kernel);
    }
    void run(const std::vector<Access>& accesses)
    {
        for (const Access& a : accesses) {
            if (a.write)
                opened.backend->registers()->out(base + a.slot, a.byte);
            else
                EXPECT_EQ(opened.backend->registers()->in(base + a.slot), a.byte) << "slot " << a.slot;
        }
    }
    FakeKernel kernel;
    host::OpenResult opened;
};

class TtyMapping : public testing::TestWithParam<MappingCase> {};

TEST_P(TtyMapping, RegistersBecomeTtyCalls)
{
    const MappingCase& c = GetParam();
    TtyOnFakeKernel tty;
    ASSERT_TRUE(tty.opened.backend) << tty.opened.refusal;
    tty.kernel.calls.clear();
    tty.kernel.input.assign(c.input.begin(), c.input.end());
    tty.run(c.accesses);
    EXPECT_EQ(tty.kernel.calls, c.calls);
}

// clang-format off
const MappingCase mapping_cases[] = {
    {"dtr_on", {{true, 4, 0x01}}, {{"TIOCMSET", out2 | TIOCM_DTR}}},
    {"rts_on", {{true, 4, 0x02}}, {{"TIOCMSET", out2 | TIOCM_RTS}}},
    {"both_then_neither", {{true, 4, 0x03}, {true, 4, 0x00}},
     {{"TIOCMSET", out2 | TIOCM_DTR | TIOCM_RTS}, {"TIOCMSET", out2}}},
    {"out1_out2_loop_bits_stay_the_drivers", {{true, 4, 0x1C}}, {{"TIOCMSET", out2}}},
    {"modem_control_reads_back", {{true, 4, 0x01}, {false, 4, 0x01}}, {{"TIOCMSET", out2 | TIOCM_DTR}}},
    {"break_on_then_off", {{true, 3, 0x40}, {true, 3, 0x00}, {false, 3, 0x00}},
     {{"TIOCSBRK", 0}, {"TIOCCBRK", 0}}},
    {"divisor_sets_the_speed_when_dlab_clears",
     {{true, 3, 0x83}, {true, 0, 0x0C}, {true, 1, 0x00}, {true, 3, 0x03}},
     {{"TIOCCBRK", 0}, {"TIOCCBRK", 0}, {"TCGETS2", 1200}, {"TCSETS2", 9600}, {"TIOCMSET", out2}, {"TCGETS2", 9600}}},
    {"divisor_110", {{true, 3, 0x80}, {true, 0, 0x17}, {true, 1, 0x04}, {true, 3, 0x03}},
     {{"TIOCCBRK", 0}, {"TIOCCBRK", 0}, {"TCGETS2", 1200}, {"TCSETS2", 110}, {"TIOCMSET", out2}, {"TCGETS2", 110}}},
    // Leaving a saved speed of B0 raises DTR and RTS in the kernel: the relay's
    // own lines (DTR on, RTS off) are set again right after the speed.
    {"relay_lines_stand_after_the_speed",
     {{true, 4, 0x01}, {true, 3, 0x83}, {true, 0, 0x0C}, {true, 1, 0x00}, {true, 3, 0x03}},
     {{"TIOCMSET", out2 | TIOCM_DTR}, {"TIOCCBRK", 0}, {"TIOCCBRK", 0}, {"TCGETS2", 1200}, {"TCSETS2", 9600},
      {"TIOCMSET", out2 | TIOCM_DTR}, {"TCGETS2", 9600}}},
    {"divisor_latch_reads_back_and_sets_nothing_while_dlab_holds",
     {{true, 3, 0x80}, {true, 0, 0x34}, {true, 1, 0x12}, {false, 0, 0x34}, {false, 1, 0x12}},
     {{"TIOCCBRK", 0}}},
    {"line_idle", {{false, 5, 0x60}, {false, 5, 0x60}}, {{"poll", 0}, {"poll", 10}}},
    {"a_byte_waiting", {{false, 5, 0x61}, {false, 0, 0x41}, {false, 5, 0x60}},
     {{"poll", 0}, {"read", 0x41}, {"poll", 0}}, "A"},
    {"receive_buffer_keeps_its_last_byte", {{false, 0, 0x25}, {false, 0, 0x25}},
     {{"read", 0x25}, {"read", -1}}, "%"},
    {"transmitter_interrupts_and_the_rest_reach_nothing",
     {{true, 0, 0x55}, {true, 1, 0x0F}, {true, 2, 0x07}, {true, 5, 0xFF}, {true, 7, 0x01}, {false, 1, 0x0F},
      {false, 7, 0xFF}},
     {}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Slots, TtyMapping, testing::ValuesIn(mapping_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Tty, ModemStatusInThe8250BitPositions)
{
    struct Row {
        int lines;
        std::uint8_t msr;
    };
    // clang-format off
    const Row rows[] = {
        {TIOCM_CTS, 0x10}, {TIOCM_DSR, 0x20}, {TIOCM_RNG, 0x40}, {TIOCM_CAR, 0x80},
        {TIOCM_DTR | TIOCM_RTS | out2, 0x00}, {TIOCM_CTS | TIOCM_DSR | TIOCM_RNG | TIOCM_CAR, 0xF0},
    };
    // clang-format on
    TtyOnFakeKernel tty;
    for (const Row& r : rows) {
        tty.kernel.modem_lines = r.lines;
        tty.kernel.calls.clear();
        EXPECT_EQ(tty.opened.backend->registers()->in(base + 6), r.msr) << std::hex << r.lines;
        EXPECT_EQ(tty.kernel.calls, (std::vector<Call>{{"TIOCMGET", r.lines}}));
    }
}

// PL2303, CH341 and CDC-ACM answer TIOCMGET from a copy their device sends
// later. The board here answers DTR on CTS at once, but the fake driver shows
// the old status until `lag` after the TIOCMSET: a sample waits at least the
// settle time, the driver's own or lp_cfg's, on the fake kernel's clock.
TEST(Tty, AModemStatusSampleWaitsForTheDriversCopyToFollow)
{
    using std::chrono::microseconds;
    struct Row {
        const char* driver;
        int sense_us;  // lp_cfg's, -1 when absent
        int lag_us;
        bool fresh;  // the sample shows the new status
    };
    const Row rows[] = {
        {"pl2303", -1, 2000, true},  // the driver's settle time, exactly as long as the lag
        {"ch341-uart", -1, 2000, true},
        {"cdc_acm", -1, 20000, true},
        {"pl2303", 5000, 5000, true},  // lp_cfg's setting wins
        {"ftdi_sio", 300, 300, true},  // for any driver
        {"pl2303", 0, 2000, false},    // no wait at all: the old status
        {"ftdi_sio", -1, 1, false},    // asks the chip: no wait of its own
        {"", -1, 1, false},
    };
    for (const Row& r : rows) {
        FakeKernel kernel;
        kernel.driver = r.driver;
        kernel.modem_lines = TIOCM_CTS;
        kernel.stale_lines = 0;
        kernel.status_lag = microseconds(r.lag_us);
        host::OpenResult opened = host::open_tty("/dev/ttyUSB0", base, {.sense_us = r.sense_us}, kernel);
        ASSERT_TRUE(opened.backend);
        opened.backend->registers()->out(base + 4, 0x01);  // DTR on
        EXPECT_EQ(opened.backend->registers()->in(base + 6), r.fresh ? 0x10 : 0x00) << r.driver << " " << r.sense_us;

        kernel.calls.clear();
        opened.backend->registers()->in(base + 6);
        EXPECT_EQ(kernel.calls.size(), 1u) << r.driver << ": one change, one wait at most";
    }
}

// A break is an output change too, and so is the open.
TEST(Tty, TheSettleTimeCountsFromEveryOutputChange)
{
    for (auto change : {std::vector<Access>{}, std::vector<Access>{{true, 3, 0x40}}}) {
        FakeKernel kernel;
        kernel.driver = "pl2303";
        host::OpenResult opened = host::open_tty("/dev/ttyUSB0", base, {.drives_txd = true}, kernel);
        ASSERT_TRUE(opened.backend);
        for (const Access& a : change)
            opened.backend->registers()->out(base + a.slot, a.byte);
        auto changed_at = kernel.now;
        opened.backend->registers()->in(base + 6);
        EXPECT_GE(kernel.now - changed_at, std::chrono::microseconds(2000)) << change.size();
    }
}

TEST(Tty, OpensExclusivelyInRawModeWithTheLinesAt0AndPutsTheSettingsBackOnClose)
{
    TtyOnFakeKernel tty;
    ASSERT_TRUE(tty.opened.backend);
    EXPECT_EQ(tty.kernel.calls, (std::vector<Call>{{"open", O_RDWR | O_NOCTTY | O_NONBLOCK},
                                                   {"flock", 0},
                                                   {"TIOCMBIC", TIOCM_DTR | TIOCM_RTS},
                                                   {"TCGETS2", 1200},
                                                   {"TIOCEXCL", 0},
                                                   {"TIOCMGET", out2 | TIOCM_DTR | TIOCM_RTS},
                                                   {"TCSETS2", 1200},
                                                   {"TIOCCBRK", 0},
                                                   {"driver", 0}}))
        << "DTR and RTS, raised by the open, go down once the port is ours, before anything else";
    const termios2& raw = tty.kernel.line;
    EXPECT_EQ(raw.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS | CLOCAL | CREAD | CBAUD),
              unsigned(CS8 | CLOCAL | CREAD | B1200))
        << "8N1, no hardware flow control on RTS, speed kept";
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
    EXPECT_EQ(raw.c_cc[VMIN], 1);

    tty.kernel.calls.clear();
    tty.opened.backend->close();
    tty.opened.backend.reset();
    EXPECT_EQ(tty.kernel.calls, (std::vector<Call>{{"TCSETS2", 1200}, {"close", 0}}));
    EXPECT_EQ(tty.kernel.line.c_lflag, unsigned(ICANON | ECHO | ISIG));
}

// Adapters without break control serve a board that takes no line from TxD:
// it asks for no break, at the open or when the relay writes the line control.
TEST(Tty, ABoardWithoutTxdNeverAsksForABreak)
{
    TtyOnFakeKernel tty({}, {{"TIOCSBRK", ENOTTY}, {"TIOCCBRK", ENOTTY}});
    ASSERT_TRUE(tty.opened.backend) << tty.opened.refusal;
    tty.run({{true, 3, 0x40}, {false, 3, 0x40}, {true, 3, 0x83}, {true, 0, 0x0C}, {true, 1, 0x00}, {true, 3, 0x03}});
    for (const Call& c : tty.kernel.calls)
        EXPECT_TRUE(c.name != "TIOCSBRK" && c.name != "TIOCCBRK") << c.name;
    EXPECT_EQ(tty.kernel.line.c_ospeed, 9600u);
}

// TIOCSBRK succeeds on CH340/CH341 chips that only simulate the break: a
// board that takes a line from TxD is warned, others hear nothing.
TEST(Tty, ABreakThatMayNotHoldIsNamedForABoardOnTxd)
{
    const std::string warning =
        std::string(program_invocation_short_name) +
        ": warning: /dev/ttyUSB0 is a CH340/CH341 adapter (driver ch341-uart), and many of these chips cannot hold "
        "a break: the kernel then sends one NUL at 46 bit/s instead, so TxD is at space for about 200 ms and then "
        "idle again, and a board that takes power or MCLR from TxD drops it; dmesg says \"break control not "
        "supported, using simulated break\" for such a chip. Use another adapter (an FTDI or CP2102 one, say), or a "
        "board wired without TxD\n";
    struct Row {
        const char* driver;
        bool drives_txd;
        std::string err;
    };
    const Row rows[] = {
        {"ch341-uart", true, warning},
        {"ch341-uart", false, ""},
        {"ftdi_sio", true, ""},
        {"", true, ""},  // no driver found
    };
    for (const Row& r : rows) {
        FakeKernel kernel;
        kernel.driver = r.driver;
        support::CapturedStream captured_err(stderr);
        host::OpenResult opened = host::open_tty("/dev/ttyUSB0", base, {.drives_txd = r.drives_txd}, kernel);
        EXPECT_EQ(captured_err.text(), r.err) << r.driver << " " << r.drives_txd;
        EXPECT_TRUE(opened.backend) << "a warning, not a refusal";
    }
}

TEST(Tty, ARateWithoutANameIsAskedForAndNoted)
{
    TtyOnFakeKernel tty;
    tty.kernel.calls.clear();
    support::CapturedStream captured_err(stderr);
    tty.run({{true, 3, 0x83}, {true, 0, 115}, {true, 1, 0}, {true, 3, 0x03}});
    EXPECT_EQ(
        captured_err.text(),
        std::string(program_invocation_short_name) +
            ": note: the divisor 115 asks for 1002 bit/s, not a standard rate; /dev/ttyUSB0 runs at 1002 bit/s\n");
    EXPECT_EQ(tty.kernel.line.c_cflag & CBAUD, unsigned(BOTHER));
}

TEST(Tty, ADriverThatTakesOnlyNamedRatesGetsTheNearest)
{
    TtyOnFakeKernel tty;
    tty.kernel.named_rates_only = true;
    tty.kernel.calls.clear();
    support::CapturedStream captured_err(stderr);
    tty.run({{true, 3, 0x83}, {true, 0, 115}, {true, 1, 0}, {true, 3, 0x03}});
    EXPECT_EQ(
        captured_err.text(),
        std::string(program_invocation_short_name) +
            ": note: the divisor 115 asks for 1002 bit/s, not a standard rate; /dev/ttyUSB0 runs at 1200 bit/s\n");
    EXPECT_EQ(tty.kernel.calls, (std::vector<Call>{{"TIOCCBRK", 0},
                                                   {"TIOCCBRK", 0},
                                                   {"TCGETS2", 1200},
                                                   {"TCSETS2", 1002},
                                                   {"TCSETS2", 1200},
                                                   {"TIOCMSET", out2},
                                                   {"TCGETS2", 1200}}));
}

TEST(Tty, AnAdapterPulledOutIsKeptNamingTheDevice)
{
    TtyOnFakeKernel tty;
    tty.kernel.errors["TIOCMSET"] = EIO;
    tty.opened.backend->registers()->out(base + 4, 1);
    ASSERT_NE(tty.opened.backend->failure(), nullptr);
    EXPECT_EQ(*tty.opened.backend->failure(),
              (host::Failure{1,
                             "lost /dev/ttyUSB0: TIOCMSET failed (Input/output error); check that the port or "
                             "adapter is still there, then run again"}));
}

// An adapter pulled out while the relay polls: the hangup, or the end of file
// a hung-up tty reads for ever, is the failure the run ends with instead of
// looking like data.
TEST(Tty, AHungUpPortFailsInsteadOfReadingOnForEver)
{
    struct Row {
        int slot;
        bool poll_hangs_up, read_ends;
        const char* call;
    };
    const Row rows[] = {
        {5, true, false, "poll"},  // line status
        {0, false, true, "read"},  // receive buffer
    };
    for (const Row& r : rows) {
        TtyOnFakeKernel tty;
        tty.kernel.poll_error = r.poll_hangs_up ? EIO : 0;
        tty.kernel.end_of_file = r.read_ends;
        tty.opened.backend->registers()->in(base + r.slot);
        ASSERT_NE(tty.opened.backend->failure(), nullptr) << "slot " << r.slot;
        EXPECT_EQ(tty.opened.backend->failure()->message,
                  std::string("lost /dev/ttyUSB0: ") + r.call +
                      " failed (Input/output error); check that the port or adapter is still there, then run again")
            << "slot " << r.slot;
    }
}

}  // namespace
