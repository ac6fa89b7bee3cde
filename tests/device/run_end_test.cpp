#include "device/run_end.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "device/connection.h"
#include "device/lines.h"
#include "device/self_test.h"
#include "host/backend.h"
#include "host/delay.h"
#include "host/result.h"
#include "pins/line_state.h"
#include "pins/lp_cfg.h"
#include "port/ppdev_backend.h"
#include "support/captured_stream.h"
#include "support/fake_kernel.h"
#include "tests/device/four_line_board.h"

namespace {

// The fake kernel, telling on standard error what reached it: the death test's
// child has no other way to show what it did on its way out.
class TellingKernel final : public support::FakeKernel {
public:
    int ioctl(int fd, unsigned long request, void* arg) override
    {
        int rc = FakeKernel::ioctl(fd, request, arg);
        tell(calls.back().name + (rc < 0 ? " failed\n" : "\n"));
        return rc;
    }
    void close(int fd) override
    {
        FakeKernel::close(fd);
        tell("close\n");
    }

private:
    static void tell(const std::string& text) { (void)!write(STDERR_FILENO, text.data(), text.size()); }
};

// The parallel port stops answering in the middle of the run: the run's failure
// is the lost port, the lines are not touched again until main ends the run with
// it, and on its way out the run still drives every line down once and releases
// the port, without reporting the failures again.
void run_until_the_port_is_lost()
{
    static TellingKernel calls;
    // Never destroyed: the power-down at exit still finds it.
    static Programmer& prog = *new Programmer;
    open_four_line_board(prog, host::open_ppdev("/dev/parport0", 0x378, {}, calls).backend);
    set_line(prog, prog.wiring.power, 1);
    set_line(prog, prog.wiring.mclr, 1);
    flush_lines(prog);
    calls.errors["PPWDATA"] = EIO;
    set_line(prog, prog.wiring.clock, 1);
    flush_lines(prog);
    set_line(prog, prog.wiring.data, 1);
    flush_lines(prog);  // nothing: the run has failed
    if (prog.failed())
        host::fail(prog.run_status().error());  // as the programs' main does
}

// A port that fails in the self-test: the test stops at once, says nothing of
// the board (its lines read nothing), and the run keeps the port's failure,
// which the connection's opening returns.
TEST(PortFailure, StopsTheSelfTestWithoutAWordOfItsOwn)
{
    support::FakeKernel calls;
    Programmer prog;
    open_four_line_board(prog, host::open_ppdev("/dev/parport0", 0x378, {}, calls).backend);
    calls.errors["PPWDATA"] = EIO;
    prog.wiring.data_f = 8 + 7;  // a sense pin, so that the test has all it needs
    support::CapturedStream err(stderr);
    EXPECT_EQ(testHW(prog), self_test_port_failed);
    EXPECT_EQ(err.text(), "");
    ASSERT_TRUE(prog.failed());
    host::Status status = prog.run_status();
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().status, 1);
    EXPECT_NE(status.error().message.find("lost /dev/parport0: PPWDATA failed"), std::string::npos)
        << status.error().message;
    prog.lines.remove();
}

TEST(RunEndDeathTest, ALostPortIsStillTriedOnTheWayOutAndReleased)
{
    EXPECT_EXIT(run_until_the_port_is_lost(), testing::ExitedWithCode(1),
                "PPWDATA failed\n[^\n]*lost /dev/parport0: PPWDATA failed[^\n]*\n"
                "PPWDATA failed\nPPWDATA failed\nPPRELEASE\nclose\n$");
}

}  // namespace
