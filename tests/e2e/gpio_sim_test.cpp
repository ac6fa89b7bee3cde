// The example image through the GPIO backend on a fake gpiochip (gpio-sim),
// with two data lines and with one open-drain line, as a user runs it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/board_wirings.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/vcd_reader.h"

namespace {

using support::RunResult;
using support::ScratchDir;

std::string blink_hex()
{
    std::ifstream in(std::string(TEST_DATA_DIR) + "/../../examples/blink.hex");
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

RunResult run(const char* exe, const char* name, const ScratchDir& dir, std::vector<std::string> args)
{
    return support::run_program({exe, name, std::move(args), dir.path(), ""});
}

class GpioSim : public testing::TestWithParam<support::BoardWiring> {};

// Programmed through the GPIO lines, the chip reads back the same through them
// as through the parallel-port board, and a compare finds every cell right.
TEST_P(GpioSim, BlinkProgramsAndReadsBack)
{
    ScratchDir dir;
    dir.write("lp_cfg", GetParam().lp_cfg);
    dir.write("board", "chip = 16f84\nimage = chip.img\n");
    dir.write("blink.hex", blink_hex());
    RunResult programmed = run(COBRIN_EXE, "cobrin", dir, {"-x", "blink.hex"});
    EXPECT_EQ(programmed.status, 0) << programmed.err;
    EXPECT_NE(programmed.err.find("Read 13 cells, programmed 14\n"), std::string::npos) << programmed.err;

    RunResult compared = run(COBRIN_EXE, "cobrin", dir, {"-n", "-x", "blink.hex"});
    EXPECT_EQ(compared.status, 0) << compared.err;

    RunResult through_gpio = run(LORRIX_EXE, "lorrix", dir, {"-a"});
    dir.write("lp_cfg", support::parallel_lp_cfg);
    RunResult through_parallel = run(LORRIX_EXE, "lorrix", dir, {"-a"});
    EXPECT_EQ(through_gpio.status, 0) << through_gpio.err;
    EXPECT_EQ(through_gpio.out, through_parallel.out);
    EXPECT_EQ(through_gpio.out.substr(0, 44), ":10000000831686018312860A0328FF3FFF3FFF3FC6\n");
}

// A board whose MCLR switch inverts (lp_cfg's !gpio17, the board's too): it
// programs as the plain wiring does, and the run ends with the target off once
// the lines are released to their pulls.
TEST(GpioSimInverted, AnInvertedMclrProgramsAndEndsOff)
{
    ScratchDir dir;
    std::string lp_cfg = support::gpio_lp_cfg;
    lp_cfg.replace(lp_cfg.find("mclr = gpio17"), 13, "mclr = !gpio17");
    dir.write("lp_cfg", lp_cfg);
    dir.write("board", "chip = 16f84\nimage = chip.img\nmclr = !gpio17\ntrace = lines.vcd\n");
    dir.write("blink.hex", blink_hex());
    RunResult programmed = run(COBRIN_EXE, "cobrin", dir, {"-x", "blink.hex"});
    EXPECT_EQ(programmed.status, 0) << programmed.err;
    const auto trace = support::read_vcd(dir.file("lines.vcd"));
    for (const char* line : {"power", "mclr"}) {
        std::vector<int> levels = support::levels(trace, line);
        ASSERT_FALSE(levels.empty()) << line;
        EXPECT_EQ(levels.back(), 0) << line << " after the lines are released";
    }
}

// GPIO lines are no serial port, whatever COM base lp_cfg gives: -P says so and
// the run goes on, as on a parallel-port board.
TEST(GpioSimSerial, RelayRefusedOnLines)
{
    ScratchDir dir;
    dir.write("lp_cfg", support::gpio_lp_cfg + "base = 0x3f8\n");
    dir.write("board", "chip = 16f84\n");
    RunResult r = run(COBRIN_EXE, "cobrin", dir, {"-P", "9600"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Sorry, no serial port connected\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("internal error"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Wirings, GpioSim, testing::Values(support::board_wirings[1], support::board_wirings[2]),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
