// The fake gpiochip as the GPIO backend opens it, and as a kernel's chip
// behaves: its line count, lines another consumer holds, pulls.
#include "sim/fake_gpiochip.h"

#include <gtest/gtest.h>

#include <memory>

#include "port/gpio_backend.h"
#include "support/fake_kernel.h"
#include "support/recording_gpio.h"

namespace {

using host::LineBias;
using host::LineRequest;

const std::string chip_path = "/dev/gpiochip0";

// power, mclr, clock and one open-drain data line: bits 0-3 of the board's slot.
const host::GpioLines wiring = {
    {4, LineRequest::output, "power"},
    {17, LineRequest::output, "mclr"},
    {27, LineRequest::output, "clock"},
    {22, LineRequest::open_drain, "data and data_f"},
};

sim::BoardConfig board_config(bool inverted_mclr = false)
{
    sim::BoardConfig config;
    config.chip = sim::ChipKind::none;
    config.wiring.power = {sim::Wire::Kind::pin, 40};
    config.wiring.mclr = {sim::Wire::Kind::pin, inverted_mclr ? 41 | 0x40 : 41};
    config.wiring.clock = {sim::Wire::Kind::pin, 42};
    config.wiring.data = {sim::Wire::Kind::pin, 43};
    config.wiring.data_f = {sim::Wire::Kind::pin, 43};
    return config;
}

struct Rig {
    explicit Rig(int line_count = sim::pi_gpio_lines, sim::BoardConfig config = board_config())
        : board(std::move(*sim::Board::open(config, 0))),
          chip(*board, wiring, line_count)
    {}
    host::OpenResult open(const host::GpioLines& lines = wiring)
    {
        support::FakeKernel kernel;
        return host::open_gpio(chip_path, lines, std::make_unique<support::BorrowedGpio>(chip), kernel, 0);
    }
    std::unique_ptr<sim::Board> board;
    sim::FakeGpiochip chip;
};

struct Refusal {
    const char* name;
    int line_count;
    unsigned held;  // by "gpioline"; 0: none
    std::string says;
};

// Each refusal names the line and why, as the kernel's chip makes the backend
// say it, and leaves none of the board's lines held.
TEST(FakeGpiochip, RefusesWhatAKernelsChipRefuses)
{
    const Refusal refusals[] = {
        {"held", sim::pi_gpio_lines, 27,
         "cannot open /dev/gpiochip0: line 27 for lp_cfg's clock = gpio27 is held by \"gpioline\"; "},
        {"past_the_chip", 8, 0, "cannot open /dev/gpiochip0: no line 17 for lp_cfg's mclr = gpio17 (its lines are 0-7); "},
        {"past_a_pi_chip", sim::pi_gpio_lines, 0,
         "cannot open /dev/gpiochip0: no line 54 for lp_cfg's data_f = gpio54 (its lines are 0-53); "},
    };
    for (const Refusal& r : refusals) {
        Rig rig(r.line_count);
        if (r.held)
            rig.chip.hold(r.held, "gpioline");
        host::GpioLines lines = wiring;
        lines.push_back({54, LineRequest::input, "data_f"});
        host::OpenResult opened = rig.open(lines);
        EXPECT_FALSE(opened.backend) << r.name;
        EXPECT_EQ(opened.refusal.substr(0, r.says.size()), r.says) << r.name;
        for (const host::GpioLine& line : wiring) {
            if (line.offset != r.held) {
                EXPECT_FALSE(rig.chip.is_used(line.offset)) << r.name << " left line " << line.offset << " held";
            }
        }
    }
}

// A line the backend holds shows its consumer, and no one else gets it.
TEST(FakeGpiochip, ALineHeldIsUsedByItsConsumerAndRefusedToOthers)
{
    Rig rig;
    host::OpenResult opened = rig.open();
    ASSERT_TRUE(opened.backend) << opened.refusal;
    EXPECT_TRUE(rig.chip.is_used(27));
    EXPECT_EQ(rig.chip.consumer(27), "unit_tests");
    EXPECT_FALSE(rig.chip.is_used(5));
    EXPECT_EQ(rig.chip.request({5, 27}, LineRequest::input, LineBias::as_is, "gpioline", {0, 0}), -EBUSY);
    EXPECT_FALSE(rig.chip.is_used(5));
    opened.backend->close();
    EXPECT_FALSE(rig.chip.is_used(27));
}

// Released, each line falls to its pull: low unless pulled up. A board with an
// inverted MCLR switch must pull that line up, or the release turns Vpp on.
TEST(FakeGpiochip, ReleasedLinesFallToTheirPulls)
{
    for (bool pulled_up : {false, true}) {
        Rig rig(sim::pi_gpio_lines, board_config(true));
        rig.chip.pull(17, pulled_up);
        rig.chip.pull(27, true);
        host::GpioLines lines = wiring;
        lines[1].rest = 1;
        host::OpenResult opened = rig.open(lines);
        ASSERT_TRUE(opened.backend) << opened.refusal;
        opened.backend->drive(0x01, {});  // power on, Vpp on, clock low
        ASSERT_TRUE(rig.board->lines().power && rig.board->lines().mclr);
        opened.backend->close();
        const sim::Lines& after = rig.board->lines();
        EXPECT_FALSE(after.power);
        EXPECT_EQ(after.mclr, !pulled_up) << "an inverted MCLR line pulled up is off";
        EXPECT_TRUE(after.clock) << "pulled up";
    }
}

// An open-drain line drives only its 0: its 1 lets it go to its pull, the one
// its request's bias gives it or the board's.
TEST(FakeGpiochip, AnOpenDrainOneLetsTheLineGoToItsPull)
{
    struct Case {
        LineBias bias;
        bool board_pulls_up;
        bool released_high;
    };
    for (const Case& c : {Case{LineBias::as_is, false, false}, Case{LineBias::pull_up, false, true},
                          Case{LineBias::as_is, true, true}}) {
        Rig rig;
        rig.chip.pull(22, c.board_pulls_up);
        ASSERT_EQ(rig.chip.request({22}, LineRequest::open_drain, c.bias, "t", {0}), 0);
        std::vector<int> read;
        rig.chip.get_values({22}, read);
        EXPECT_EQ(read, std::vector<int>{0});
        rig.chip.set_values({22}, {1});
        EXPECT_EQ(rig.board->lines().data_out, c.released_high);
        rig.chip.get_values({22}, read);
        EXPECT_EQ(read, std::vector<int>{c.released_high ? 1 : 0});
    }
}

}  // namespace
