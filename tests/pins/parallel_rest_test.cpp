/*
 * Takes one lp_cfg text through two questions: which byte the data and the control register hold
 * while the lines are off, and which lines the claim of the port switches on for a moment. Each
 * row's pins go into a scratch file, lpb_cfg_read fills a Wiring from it, and rest_byte and
 * claim_pulse_warning answer from that same Wiring.
 */
#include "pins/parallel_rest.h"

#include <gtest/gtest.h>

#include "host/register_slots.h"
#include "pins/lp_cfg.h"
#include "support/scratch_dir.h"

namespace {

struct Case {
    const char* name;
    std::string pins;
    // A bit rests at 1 only for an inverted line: !d0 and !d6 give 0x01 | 0x40 = 0x41, !c0 and !c3
    // give 0x01 | 0x08 = 0x09.
    std::uint8_t data_rest, control_rest;
    std::string pulsed;  // the lines the warning names; empty: no warning
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ParallelRest : public testing::TestWithParam<Case> {};

// A claim sets c2 and c3: a warning for power or mclr switched on by that, none
// for clock and data (harmless while the target is unpowered) or for a line the
// set bit holds off.
TEST_P(ParallelRest, OffLevelsAndTheClaimsPulse)
{
    const Case& c = GetParam();
    support::ScratchDir dir;
    std::string cfg = dir.write("lp_cfg", "port = /dev/parport0\n" + c.pins);
    Wiring wiring;
    ASSERT_EQ(lpb_cfg_read(cfg.c_str(), wiring).value(), 0);
    EXPECT_EQ(rest_byte(wiring, host::data_slot), c.data_rest);
    EXPECT_EQ(rest_byte(wiring, host::control_slot), c.control_rest);
    std::string warning = claim_pulse_warning(wiring, "/dev/parport0");
    if (c.pulsed.empty()) {
        EXPECT_EQ(warning, "");
    } else {
        // Compared in full, so a new wording must be copied here. Two lines are joined by "and",
        // power first even when it sits on the higher bit: "power = c3 and mclr = c2".
        EXPECT_EQ(warning, "warning: " + c.pulsed +
                               ": claiming /dev/parport0 sets c2 and c3 of the control register (the kernel's "
                               "starting state) for a few microseconds before the first write turns the line off "
                               "again, so the board's switch on that line pulses at every opening; wire power and "
                               "mclr to d0-d7, c0 or c1 (or invert the line) if the target must never see it");
    }
}

const Case cases[] = {
    {"data_lines_only", "power = d0\nmclr = d1\nclock = d2\ndata = d3\n", 0x00, 0x00, ""},
    {"inverted_data_lines", "power = !d0\nmclr = d1\nclock = !d6\ndata = d3\n", 0x41, 0x00, ""},
    {"power_on_c2", "power = c2\nmclr = d1\nclock = d2\ndata = d3\n", 0x00, 0x00, "power = c2"},
    {"both_on_c2_and_c3", "power = c3\nmclr = c2\nclock = d2\ndata = d3\n", 0x00, 0x00, "power = c3 and mclr = c2"},
    {"inverted_power_on_c3_is_held_off", "power = !c3\nmclr = !c0\nclock = d2\ndata = d3\n", 0x00, 0x09, ""},
    {"clock_and_data_on_c2_c3", "power = d0\nmclr = d1\nclock = c2\ndata = c3\n", 0x00, 0x00, ""},
    {"power_on_c0_is_untouched", "power = c0\nmclr = c1\nclock = d2\ndata = d3\n", 0x00, 0x00, ""},
};

INSTANTIATE_TEST_SUITE_P(Wiring, ParallelRest, testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
