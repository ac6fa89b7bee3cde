// A signal that lands while the frame being gathered grows its storage: the old
// storage is already freed, and the sequence still points at it. Stopping there
// is what a debugger does; here the test's own operator delete raises the signal
// right after the free. Its own executable: the replaced operator new and delete
// (free_then_signal.cpp) are the whole program's.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "device/lines.h"
#include "device/run_end.h"
#include "host/backend.h"
#include "host/delay.h"
#include "host/register_shadow.h"
#include "pins/line_state.h"
#include "pins/lp_cfg.h"
#include "tests/device/four_line_board.h"
#include "tests/device/free_then_signal.h"

namespace {

void tell(const char* text) { (void)!write(STDERR_FILENO, text, std::strlen(text)); }

// Tells every byte written, for the death test's child has no other way to show
// what reached the port.
class TellingPort final : public host::PortBackend, public host::Registers {
public:
    host::Registers* registers() override { return this; }
    void use_lines(const host::LineUse& use) override { shadow_.use(use); }
    void drive(host::LineMask levels, host::DriveHints hints) override { shadow_.drive(levels, hints); }
    host::LineMask sense() override { return shadow_.sense(); }
    void out(int, std::uint8_t byte) override
    {
        char text[16];
        std::snprintf(text, sizeof text, "wrote %02x\n", byte);
        tell(text);
    }
    std::uint8_t in(int) override { return 0xFF; }
    // Gathers, as an FTDI chip does: the frame's steps grow a sequence.
    bool gathers() const override { return true; }

private:
    host::RegisterShadow shadow_{*this, 0x378};
};

}  // namespace

namespace {

// The clock toggles in one frame: the frame's steps outgrow their storage on the
// second write. The signal comes then; the run must still end as interrupted,
// with the lines driven down.
void clock_a_frame_and_get_a_signal_as_it_grows()
{
    // Never destroyed: the power-down at exit still finds it.
    static Programmer& prog = *new Programmer;
    open_four_line_board(prog, std::make_unique<TellingPort>());
    set_line(prog, prog.wiring.power, 1);
    set_line(prog, prog.wiring.mclr, 1);
    flush_lines(prog);
    lpb_gather_begin(&prog.lines);
    raise_after_next_free(SIGINT);
    for (int i = 0; i < 8; ++i) {
        set_line(prog, prog.wiring.clock, i % 2 == 0);
        flush_lines(prog);
    }
    lpb_gather_end(&prog.lines);
    tell("went on\n");
}

TEST(SignalInGrowthDeathTest, EndsAsInterruptedWithTheLinesDown)
{
    using testing::AllOf;
    using testing::EndsWith;
    using testing::HasSubstr;
    using testing::Not;
    EXPECT_EXIT(clock_a_frame_and_get_a_signal_as_it_grows(), testing::ExitedWithCode(130),
                AllOf(EndsWith("wrote 00\nsignal_in_growth_test: interrupted: target powered down\n"),
                      Not(HasSubstr("went on"))));
}

}  // namespace
