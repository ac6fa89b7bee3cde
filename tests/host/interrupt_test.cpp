#include "host/interrupt.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "host/awaited_input.h"
#include "host/io_ports.h"

namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

void say(const char* text) { (void)!write(STDERR_FILENO, text, std::strlen(text)); }

// A port whose every write is interrupted by a signal half-way.
class SignalledPort final : public host::PortBackend, public host::Registers {
public:
    host::Registers* registers() override { return this; }
    explicit SignalledPort(int signal) : signal_(signal) {}
    void out(int, std::uint8_t) override
    {
        raise(signal_);
        say("write finished\n");
    }
    std::uint8_t in(int) override { return 0; }
    void drive(host::LineMask, host::DriveHints) override {}
    host::LineMask sense() override { return 0; }

private:
    int signal_;
};

void write_with(int signal, host::PowerDown power_down)
{
    host::Port port;
    port.install(std::make_unique<SignalledPort>(signal));
    host::arm_interrupts(power_down);
    out_byte(port, 0x378, 1);
    say("went on\n");
    port.remove();
}

TEST(InterruptDeathTest, ASignalInAPortCallWaitsForItThenPowersDownAndEnds)
{
    EXPECT_EXIT(write_with(SIGINT, [] { say("powered down\n"); }), testing::ExitedWithCode(130),
                AllOf(HasSubstr("write finished\npowered down\n"), HasSubstr(": interrupted: target powered down\n"),
                      Not(HasSubstr("went on"))));
    EXPECT_EXIT(write_with(SIGHUP, [] {}), testing::ExitedWithCode(129), HasSubstr("interrupted"));
}

// A second signal while the first powers the target down ends the run at once.
TEST(InterruptDeathTest, ASecondSignalEndsAtOnce)
{
    EXPECT_EXIT(write_with(SIGINT,
                           [] {
                               raise(SIGTERM);
                               say("power down went on\n");
                           }),
                testing::ExitedWithCode(143), AllOf(Not(HasSubstr("went on")), Not(HasSubstr("interrupted"))));
}

// Outside any port call the run may be changing what the power-down uses (a
// sequence growing): the signal waits for the next port access.
TEST(InterruptDeathTest, OutsideAPortCallTheSignalWaitsForTheNextPortAccess)
{
    auto run = [] {
        host::arm_interrupts([] { say("powered down\n"); });
        raise(SIGTERM);
        say("went on\n");
        host::Port port;
        out_byte(port, 0x378, 1);
        say("wrote\n");
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(143),
                AllOf(HasSubstr("went on\npowered down\n"), HasSubstr(": interrupted: target powered down\n"),
                      Not(HasSubstr("wrote"))));
}

// Sends `signal` to the process in 50 ms, from a process of its own.
void signal_soon(int signal)
{
    pid_t waiting = getpid();
    if (fork() == 0) {
        usleep(50000);
        kill(waiting, signal);
        _exit(0);
    }
}

// A run waiting for its input holds nothing the power-down uses: the signal acts
// at once, on a named pipe's open that waits for its writer, on a stream's first
// read (no buffer yet) and on a later one.
TEST(InterruptDeathTest, WhileTheInputIsAwaitedTheSignalActsAtOnce)
{
    enum class Wait { open, first_read, later_read };
    std::string fifo = testing::TempDir() + "awaited_fifo_" + std::to_string(getpid());
    auto run = [&fifo](Wait wait) {
        host::arm_interrupts([] { say("powered down\n"); });
        signal_soon(SIGHUP);
        if (wait == Wait::open)
            host::awaited_open(fifo.c_str());
        int writer = open(fifo.c_str(), O_RDWR);  // the reader's open does not wait
        std::FILE* input = host::awaited_open(fifo.c_str());
        if (wait == Wait::later_read) {
            ASSERT_EQ(write(writer, "x", 1), 1);
            ASSERT_EQ(host::awaited_getc(input), 'x');
        }
        host::awaited_getc(input);
        say("went on\n");
    };
    for (Wait wait : {Wait::open, Wait::first_read, Wait::later_read}) {
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        EXPECT_EXIT(run(wait), testing::ExitedWithCode(129),
                    AllOf(HasSubstr("powered down\n"), Not(HasSubstr("went on"))))
            << static_cast<int>(wait);
        unlink(fifo.c_str());
    }
}

// A stream in memory (the fuzz targets' input) has no descriptor to wait on: its
// bytes are read at once.
TEST(AwaitedInput, AStreamWithoutADescriptorIsReadAtOnce)
{
    char text[] = "ab";
    std::FILE* input = fmemopen(text, 2, "r");
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(host::awaited_getc(input), 'a');
    char line[8];
    EXPECT_STREQ(host::awaited_gets(line, sizeof line, input), "b");
    EXPECT_EQ(host::awaited_getc(input), EOF);
    std::fclose(input);
}

// While the port closes (the target already down), a signal waits for the close
// and then ends the run as interrupted; without one, the run goes on.
TEST(InterruptDeathTest, ASignalDuringTheCloseWaitsForIt)
{
    auto run = [] {
        host::arm_interrupts([] { say("powered down again\n"); });
        host::hold_interrupts();
        raise(SIGINT);
        say("closed\n");
        host::disarm_interrupts();
        say("went on\n");
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(130),
                AllOf(HasSubstr("closed\n"), HasSubstr(": interrupted: target powered down\n"),
                      Not(HasSubstr("powered down again")), Not(HasSubstr("went on"))));

    host::arm_interrupts([] {});
    host::hold_interrupts();
    host::disarm_interrupts();
    sigset_t blocked;
    sigprocmask(SIG_BLOCK, nullptr, &blocked);
    EXPECT_FALSE(sigismember(&blocked, SIGINT)) << "the signals are no longer held";
}

// Once the port is closed a signal still says how the run ended; a closed pipe
// ends it as it always has.
TEST(InterruptDeathTest, ASignalAfterTheCloseSaysTheTargetIsDown)
{
    auto run = [] {
        host::arm_interrupts([] { say("powered down again\n"); });
        host::hold_interrupts();
        host::disarm_interrupts();
        raise(SIGHUP);
        say("went on\n");
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(129),
                AllOf(HasSubstr(": interrupted: target powered down\n"), Not(HasSubstr("powered down again")),
                      Not(HasSubstr("went on"))));
    host::arm_interrupts([] {});
    host::disarm_interrupts();
    struct sigaction now {};
    sigaction(SIGPIPE, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

}  // namespace
