// The locks that keep a board to one program: who is refused, and what the
// refusal says of the holder.
#include "host/port_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "port/device_locks.h"
#include "support/scratch_dir.h"

namespace {

using support::ScratchDir;

const std::string one_at_a_time =
    ": only one program may drive a board at a time; end that one, or wait until it is done, then run again";

std::string us() { return std::string(program_invocation_short_name) + " (pid " + std::to_string(getpid()) + ")"; }

TEST(LockFile, HoldsTheHoldersPidAndNameAndRefusesASecondUntilReleased)
{
    ScratchDir dir;
    {
        host::LockResult first = host::lock_gpiochip("/dev/gpiochip0", dir.path());
        ASSERT_EQ(first.refusal, "");
        EXPECT_EQ(dir.read("pickwire-gpio-gpiochip0.lock"),
                  std::to_string(getpid()) + " " + program_invocation_short_name + "\n");
        EXPECT_EQ(host::lock_gpiochip("/dev/gpiochip1", dir.path()).refusal, "") << "another chip is free";
        host::LockResult second = host::lock_gpiochip("/dev/gpiochip0", dir.path());
        EXPECT_FALSE(second.lock.held());
        EXPECT_EQ(second.refusal, "/dev/gpiochip0 is in use by " + us() + one_at_a_time);
    }
    EXPECT_EQ(host::lock_gpiochip("/dev/gpiochip0", dir.path()).refusal, "") << "the first let go";
    EXPECT_EQ(host::lock_named("x", "the chip", false, dir.file("none")).refusal,
              "cannot lock the chip (" + dir.file("none") +
                  "/pickwire-x.lock: No such file or directory); check that the folder exists and that you may "
                  "write in it");
}

struct FtdiPair {
    const char* first;
    const char* second;
    bool refused;
};

// Without a serial number a program takes the first chip of the product, which
// may be any of them.
TEST(FtdiLocks, KeepOutWhatCouldBeTheSameChip)
{
    const FtdiPair pairs[] = {
        {"ftdi", "ftdi", true},
        {"ftdi", "ftdi:0403:6001", true},
        {"ftdi:0403:6001", "ftdi:0403:6014", false},
        {"ftdi:0403:6001:A1", "ftdi:0403:6001:B2", false},
        {"ftdi:0403:6001:A1", "ftdi:0403:6001:A1", true},
        {"ftdi:0403:6001:A1", "ftdi:0403:6001", true},
        {"ftdi:0403:6001", "ftdi:0403:6001:A1", true},
        {"ftdi:0403:6010:A", "ftdi:0403:6010:B", false},
        {"ftdi:0403:6010", "ftdi:0403:6010:A", true},
    };
    for (const FtdiPair& p : pairs) {
        ScratchDir dir;
        host::LockResult first = host::lock_ftdi(*host::read_ftdi_port(p.first), p.first, dir.path());
        ASSERT_EQ(first.refusal, "") << p.first;
        host::LockResult second = host::lock_ftdi(*host::read_ftdi_port(p.second), p.second, dir.path());
        EXPECT_EQ(!second.refusal.empty(), p.refused) << p.first << " then " << p.second << ": " << second.refusal;
        if (p.refused) {
            EXPECT_TRUE(second.refusal.starts_with("the FTDI chip \"" + std::string(p.second) + "\" is in use by "))
                << second.refusal;
        }
    }
}

TEST(LockedFile, IsNeverMadeAndLockedReadOnlyWhenItCannotBeWritten)
{
    ScratchDir dir;
    host::LockResult image = host::lock_file(dir.file("chip.img"), "the chip image chip.img");
    EXPECT_NE(image.refusal, "");
    EXPECT_FALSE(image.lock.held());
    struct stat st {};
    EXPECT_NE(stat(dir.file("chip.img").c_str(), &st), 0) << "a lock made the file";
    dir.write("board", "chip = 16f84\n");
    chmod(dir.file("board").c_str(), 0444);
    EXPECT_EQ(host::lock_file(dir.file("board"), "the simulated board board").refusal, "");
}

// The kernel's table of locks names another process that holds the file.
TEST(LockedFile, RefusalNamesTheProcessHoldingIt)
{
    ScratchDir dir;
    std::string path = dir.write("chip.img", "");
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        close(done[1]);  // the parent's close is the signal to end
        host::LockResult held = host::lock_file(path, "the chip image");
        char byte = held.refusal.empty() ? 'y' : 'n';
        if (write(ready[1], &byte, 1) != 1 || read(done[0], &byte, 1) < 0)
            _exit(1);
        _exit(0);
    }
    close(done[0]);
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');
    host::LockResult second = host::lock_file(path, "the chip image chip.img");
    EXPECT_EQ(second.refusal, "the chip image chip.img is in use by " + std::string(program_invocation_short_name) +
                                  " (pid " + std::to_string(holder) + ")" + one_at_a_time);
    close(done[1]);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(host::lock_file(path, "the chip image chip.img").refusal, "") << "an ended holder holds nothing";
}

}  // namespace
