// The real kernel behind DeviceCalls, on a pseudo-terminal: the port end of a
// tty whose line can be hung up as an unplugged adapter's is.
#include "host/device_calls.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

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
