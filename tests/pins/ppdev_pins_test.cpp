/*
 * Runs wirings through refuse_pins_ppdev_cannot_reach and checks which are turned down, and in
 * what words. Whether a control pin is refused depends on where the wiring leads: by a named port,
 * by a base address looked up in the kernel's list of ports, or by the usual base alone. The table
 * reads its wirings from lp_cfg text; the last test fills one in by hand and gives the kernel no
 * list.
 */
#include "pins/ppdev_pins.h"

#include <gtest/gtest.h>

#include "pins/line_state.h"
#include "pins/lp_cfg.h"
#include "support/fake_kernel.h"
#include "support/scratch_dir.h"

namespace {

using support::FakeKernel;

struct Case {
    const char* name;
    std::string lp_cfg;
    std::string refusal;  // empty: accepted
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PpdevPinsTest : public testing::Test {
protected:
    Wiring wiring;
};

// The parameter is added here and not in the base class, so that the plain TEST_F below can use
// the same fixture without one.
class PpdevWiringTest : public PpdevPinsTest, public testing::WithParamInterface<Case> {};

// lp_cfg's wiring, then the check made right after reading it. The kernel
// lists one port, a PCI card's.
TEST_P(PpdevWiringTest, ControlBitsFourToSevenAreRefused)
{
    const Case& c = GetParam();
    support::ScratchDir dir;
    // The row's lines come after the common ones, and a later line for the same role replaces the
    // earlier: "clock = c7" wins over "clock = d2", as the expected refusal shows.
    std::string cfg = dir.write("lp_cfg", "power = d0\nclock = d2\ndata = d3\ndata_f = ~busy\n" + c.lp_cfg);
    ASSERT_EQ(lpb_cfg_read(cfg.c_str(), wiring).value(), 0);
    FakeKernel kernel;
    // The first number is the port's base in decimal: 53264 is 0xd010, which is how "base =
    // 0xd010" finds /dev/parport0, while 0x378 and 0x300 match no entry.
    kernel.files = {{"/proc/sys/dev/parport/parport0/base-addr", "53264\t53256\n"}};
    host::Status refused = refuse_pins_ppdev_cannot_reach(wiring, "lp_cfg", kernel);
    if (c.refusal.empty()) {
        EXPECT_TRUE(refused) << refused.error().message;
    } else {
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(),
                  (host::Failure{1, "lp_cfg: " + c.refusal +
                                        ": through ppdev the kernel's parallel-port driver writes and reads only "
                                        "c0-c3 of the control register (it drops c4, c6 and c7, and c5 turns the "
                                        "data lines d0-d7 into inputs); wire the board's line to one of d0-d7 or "
                                        "c0-c3 and change lp_cfg to match, or write \"port = io\" for raw port "
                                        "access (root only)"}));
    }
}

const Case cases[] = {
    {"c0_to_c3_are_reached", "port = /dev/parport0\nmclr = c3\nclock_f = !c0\n", ""},
    {"direction_bit", "port = /dev/parport0\nmclr = c5\n", "mclr = c5 cannot work through /dev/parport0"},
    {"inverted_irq_enable", "port = /dev/parport1\npower = !c4\n", "power = !c4 cannot work through /dev/parport1"},
    {"every_one_named", "port = /dev/parport0\nmclr = c6\nclock = c7\nclock_f = c4\n",
     "mclr = c6, clock = c7, clock_f = c4 cannot work through /dev/parport0"},
    {"base_leads_to_the_listed_port", "base = 0xd010\nmclr = c5\n", "mclr = c5 cannot work through /dev/parport0"},
    {"usual_base_the_kernel_does_not_list", "base = 0x378\nmclr = c5\n", ""},  // refused when opened instead
    {"raw_io_reaches_every_bit", "port = io\nbase = 0x378\nmclr = c5\n", ""},
    {"unlisted_base_is_raw_io", "base = 0x300\nmclr = c5\n", ""},
    {"serial_port", "port = /dev/ttyS0\nbase = 0x3F8\nmclr = c5\n", ""},
    {"simulated_board", "port = sim:board\nbase = 0x378\nmclr = c5\n", ""},
    {"status_register_is_not_control", "port = /dev/parport0\nclock_f = s5\n", ""},
};

INSTANTIATE_TEST_SUITE_P(Wiring, PpdevWiringTest, testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// No parport driver loaded: the usual base still leads to ppdev.
TEST_F(PpdevPinsTest, UsualBaseWithoutAListIsPpdevToo)
{
    wiring.base = 0x378;
    // Pins count eight to a register, so 21 is 16 + 5, bit 5 of the control register: c5.
    wiring.mclr = 21;
    FakeKernel nothing_listed;
    host::Status refused = refuse_pins_ppdev_cannot_reach(wiring, "lp_cfg", nothing_listed);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().status, 1);
    EXPECT_EQ(refused.error().message.rfind("lp_cfg: mclr = c5 cannot work through /dev/parport0: ", 0), 0u);
}

}  // namespace
