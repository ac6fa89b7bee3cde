#include "host/listed_parports.h"

#include <gtest/gtest.h>

#include "support/fake_kernel.h"

namespace {

using host::ListedParport;
using support::FakeKernel;

const std::string dir = "/proc/sys/dev/parport/";

TEST(ListedParports, EachPortWithItsBaseInNumberOrder)
{
    FakeKernel kernel;
    kernel.files = {
        {dir + "parport1/base-addr", "888\t1912\n"},
        {dir + "parport0/base-addr", "956\t1980\n"},
        {dir + "parport10/base-addr", "53264\t53256\n"},
        {dir + "default/spintime", "500\n"},
        {dir + "parport2/irq", "7\n"},          // no base-addr: skipped
        {dir + "parport3/base-addr", "\t0\n"},  // no number: skipped
        {dir + "parportX/base-addr", "632\t0\n"},
    };
    EXPECT_EQ(host::listed_parports(kernel), (std::vector<ListedParport>{{0, 0x3BC}, {1, 0x378}, {10, 0xD010}}));
}

TEST(ListedParports, NoDriverNoPorts)
{
    FakeKernel kernel;
    EXPECT_TRUE(host::listed_parports(kernel).empty());
    kernel.files = {{dir + "default/timeslice", "200\n"}};
    EXPECT_TRUE(host::listed_parports(kernel).empty());
}

}  // namespace
