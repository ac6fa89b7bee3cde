#include "host/backend_choice.h"

#include <gtest/gtest.h>

namespace {

using host::BackendChoice;
using host::BackendKind;

TEST(BackendChoice, FromPortOrBase)
{
    struct Row {
        const char* port;
        int base;
        BackendChoice want;
    };
    const Row rows[] = {
        {"sim:board", 0x378, {BackendKind::sim, "board", 0x378}},
        {"/dev/parport1", 0, {BackendKind::ppdev, "/dev/parport1", 0}},
        {"/dev/ttyUSB0", 0x3F8, {BackendKind::tty, "/dev/ttyUSB0", 0x3F8}},
        {"io", 0x378, {BackendKind::raw_io, "", 0x378}},
        {"", 0x378, {BackendKind::ppdev, "/dev/parport0", 0x378}},
        {"", 0x278, {BackendKind::ppdev, "/dev/parport1", 0x278}},
        {"", 0x3BC, {BackendKind::ppdev, "/dev/parport2", 0x3BC}},
        {"", 0x3F8, {BackendKind::tty, "/dev/ttyS0", 0x3F8}},
        {"", 0x2E8, {BackendKind::tty, "/dev/ttyS3", 0x2E8}},
        {"", 0x300, {BackendKind::raw_io, "", 0x300}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(host::choose_backend(r.port, r.base), r.want) << r.port << " " << r.base;
}

TEST(BackendChoiceDeathTest, UnknownPortSaysWhatIsAccepted)
{
    EXPECT_EXIT(host::choose_backend("lpt1", 0), testing::ExitedWithCode(1),
                "unknown port \"lpt1\" in lp_cfg; use sim:FILE, /dev/parportN, /dev/ttyXXX or io");
}

TEST(BackendChoiceDeathTest, NoPortAtAllIsRefused)
{
    EXPECT_EXIT(host::open_backend(host::choose_backend("", 0), {}), testing::ExitedWithCode(1),
                "no port configured");
}

}  // namespace
