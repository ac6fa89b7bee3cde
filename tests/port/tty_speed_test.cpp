#include "port/tty_speed.h"

#include <gtest/gtest.h>

namespace {

TEST(TtySpeed, FromTheUartDivisor)
{
    struct Row {
        unsigned divisor, rate;
        speed_t code;
    };
    const Row rows[] = {
        {1, 115200, B115200}, {3, 38400, B38400}, {6, 19200, B19200}, {12, 9600, B9600},
        {48, 2400, B2400},    {384, 300, B300},   {1047, 110, B110},  {2304, 50, B50},
        {115, 1002, BOTHER},  {7, 16457, BOTHER}, {57600, 2, BOTHER},
    };
    for (const Row& r : rows) {
        host::TtySpeed s = host::speed_for_divisor(r.divisor);
        EXPECT_EQ(s.rate, r.rate) << r.divisor;
        EXPECT_EQ(s.code, r.code) << r.divisor;
    }
}

TEST(TtySpeed, NearestStandardRate)
{
    struct Row {
        unsigned rate, nearest;
    };
    const Row rows[] = {{1002, 1200}, {2, 50}, {16457, 19200}, {9600, 9600}, {200000, 115200}};
    for (const Row& r : rows)
        EXPECT_EQ(host::nearest_standard(r.rate).rate, r.nearest) << r.rate;
}

}  // namespace
