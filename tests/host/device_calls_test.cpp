// The real kernel behind DeviceCalls: file reads on a scratch folder laid out like
// /proc, and a pseudo-terminal, the port end of a tty whose line can be hung up as
// an unplugged adapter's is.
#include "host/device_calls.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/scratch_dir.h"

namespace {

TEST(SystemCalls, ReadsSmallFilesAndListsFolders)
{
    support::ScratchDir dir;
    dir.write("parport/parport0/base-addr", "888\t1912\n");
    dir.write("parport/default/spintime", "500\n");
    host::DeviceCalls& calls = host::system_calls();

    EXPECT_EQ(calls.read_text(dir.file("parport/parport0/base-addr")), "888\t1912\n");
    EXPECT_EQ(calls.read_text(dir.file("parport/parport9/base-addr")), std::nullopt);
    EXPECT_EQ(calls.read_text(dir.file("parport")), std::nullopt) << "a folder is no text";

    std::vector<std::string> names = calls.list_folder(dir.file("parport"));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"default", "parport0"}));
    EXPECT_TRUE(calls.list_folder(dir.file("nowhere")).empty());
}

class PseudoTerminal : public testing::Test {
protected:
    void SetUp() override
    {
        far_end = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(far_end, 0);
        ASSERT_EQ(grantpt(far_end), 0);
        ASSERT_EQ(unlockpt(far_end), 0);
        port = ::open(ptsname(far_end), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(port, 0);
    }
    void TearDown() override
    {
        ::close(port);
        ::close(far_end);
    }
    host::DeviceCalls& calls = host::system_calls();
    int far_end = -1;
    int port = -1;
};

// Silence, a byte, then the hangup: three different answers, and after the
// hangup no byte that is not there.
TEST_F(PseudoTerminal, AHangupIsAFailureNotData)
{
    EXPECT_EQ(calls.wait_readable(port, 0), 0);
    ASSERT_EQ(::write(far_end, "x\n", 2), 2);  // a line: the port is in canonical mode
    EXPECT_EQ(calls.wait_readable(port, 1000), 1);

    if (::ioctl(port, TIOCVHANGUP) != 0) {
        if (errno == EPERM)
            GTEST_SKIP() << "TIOCVHANGUP needs CAP_SYS_ADMIN";
        FAIL() << "TIOCVHANGUP: " << std::strerror(errno);
    }
    EXPECT_LT(calls.wait_readable(port, 0), 0);
    char byte = 0;
    EXPECT_LE(calls.read(port, &byte, 1), 0);
}

}  // namespace
