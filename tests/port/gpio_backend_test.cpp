#include "port/gpio_backend.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "support/captured_stream.h"
#include "support/fake_kernel.h"
#include "support/recording_gpio.h"

namespace {

using host::GpioLine;
using host::GpioLines;
using host::LineRequest;
using support::GpioCall;
using support::RecordingGpio;
using Calls = std::vector<GpioCall>;

const std::string chip = "/dev/gpiochip0";

const int output = support::as_value(LineRequest::output);
const int open_drain = support::as_value(LineRequest::open_drain);
const int input = support::as_value(LineRequest::input);

// A Raspberry Pi wiring: bit i of the lines slot is line i here.
const GpioLines two_data_pins = {
    {4, LineRequest::output, "power"}, {17, LineRequest::output, "mclr"},  {27, LineRequest::output, "clock"},
    {22, LineRequest::output, "data"}, {23, LineRequest::input, "data_f"}, {24, LineRequest::input, "clock_f"},
};
const GpioLines open_drain_data = {
    {4, LineRequest::output, "power"},   {17, LineRequest::output, "mclr"},
    {27, LineRequest::output, "clock"},  {22, LineRequest::open_drain, "data and data_f"},
    {24, LineRequest::input, "clock_f"}, {25, LineRequest::output, ""},  // named, then replaced: not requested
};

struct Opened {
    std::unique_ptr<RecordingGpio> gpio;
    std::unique_ptr<host::PortBackend> backend;
    std::string refusal;
};

Opened open(const GpioLines& lines, void (*script)(RecordingGpio&) = [](RecordingGpio&) {},
            const std::string& group = "gpio", int verbose = 0)
{
    auto gpio = std::make_unique<RecordingGpio>();
    script(*gpio);
    support::FakeKernel kernel;
    kernel.group = group;
    kernel.files = {{"/dev/gpiochip1", ""}, {"/dev/gpiochip0", ""}};
    host::OpenResult r = host::open_gpio(chip, lines, std::make_unique<support::BorrowedGpio>(*gpio), kernel, verbose);
    return {std::move(gpio), std::move(r.backend), r.refusal};
}

// Push-pull outputs, open-drain outputs and inputs are each one request, with
// the program's name as consumer; a line with no role is left alone.
TEST(GpioBackend, RequestsEachKindOfLineAsOneGroup)
{
    Opened two = open(two_data_pins);
    ASSERT_TRUE(two.backend) << two.refusal;
    EXPECT_EQ(
        two.gpio->calls,
        (Calls{{"open " + chip, {}, {}}, {"request", {4, 17, 27, 22}, {output}}, {"request", {23, 24}, {input}}}));
    EXPECT_EQ(two.gpio->consumer_name, "unit_tests");

    Opened one = open(open_drain_data);
    ASSERT_TRUE(one.backend) << one.refusal;
    EXPECT_EQ(one.gpio->calls, (Calls{{"open " + chip, {}, {}},
                                      {"request", {4, 17, 27}, {output}},
                                      {"request", {22}, {open_drain}},
                                      {"request", {24}, {input}}}));
}

// The open-drain data line asks for the chip's pull-up; a chip or kernel that
// sets no bias gets the line without one, said at -v. Other refusals stay refusals.
TEST(GpioBackend, TheOpenDrainLineAsksForAPullUpAndDoesWithoutWhereNoneIsHad)
{
    using host::LineBias;
    struct Row {
        int bias_error;
        std::vector<LineBias> biases;  // of the requests, in order
        bool opened;
    };
    const Row rows[] = {
        {0, {LineBias::as_is, LineBias::pull_up, LineBias::as_is}, true},
        {EINVAL, {LineBias::as_is, LineBias::pull_up, LineBias::as_is, LineBias::as_is}, true},
        {EOPNOTSUPP, {LineBias::as_is, LineBias::pull_up, LineBias::as_is, LineBias::as_is}, true},
        {EBUSY, {LineBias::as_is, LineBias::pull_up}, false},
    };
    for (const Row& r : rows) {
        static int error;
        error = r.bias_error;
        support::CapturedStream err(stderr);
        Opened o = open(open_drain_data, [](RecordingGpio& g) { g.bias_error = error; }, "gpio", 1);
        const std::string said = err.text();
        EXPECT_EQ(o.backend != nullptr, r.opened) << r.bias_error;
        EXPECT_EQ(o.gpio->biases, r.biases) << r.bias_error;
        const bool without = r.opened && r.bias_error;
        EXPECT_EQ(said.find("no pull-up on line 22") != std::string::npos, without) << said;
    }
    Opened two = open(two_data_pins);
    EXPECT_EQ(two.gpio->biases, (std::vector<LineBias>{LineBias::as_is, LineBias::as_is}));
}

// An inverted output rests high: it is requested high, so that opening the
// port switches nothing on, and a write that keeps it off does not set it.
TEST(GpioBackend, InvertedOutputsAreRequestedAtRest)
{
    GpioLines inverted_mclr = two_data_pins;
    inverted_mclr[1].rest = 1;
    Opened o = open(inverted_mclr);
    ASSERT_TRUE(o.backend) << o.refusal;
    EXPECT_EQ(o.gpio->requested_at, (std::map<unsigned, int>{{4, 0}, {17, 1}, {27, 0}, {22, 0}, {23, 0}, {24, 0}}));
    o.gpio->calls.clear();
    o.backend->drive(0x02, {});
    o.backend->drive(0x00, {});  // mclr at Vpp
    EXPECT_EQ(o.gpio->calls, (Calls{{"set", {4, 17, 27, 22}, {0, 0, 0, 0}}}));
}

// A write sets, in one call each, only the groups whose lines change; a read
// gets each sensing group once and shows the sensed lines over what was written.
TEST(GpioBackend, WritesChangedGroupsAndReadsSensedLines)
{
    Opened o = open(open_drain_data);
    RecordingGpio& gpio = *o.gpio;
    gpio.calls.clear();
    o.backend->drive(0x04, {});  // clock
    o.backend->drive(0x04, {});
    o.backend->drive(0x0C, {});  // and data
    EXPECT_EQ(gpio.calls, (Calls{{"set", {4, 17, 27}, {0, 0, 1}}, {"set", {22}, {1}}}));

    gpio.calls.clear();
    gpio.levels = {{22, 0}, {24, 1}};  // the chip pulls data low
    EXPECT_EQ(o.backend->sense(), 0x14u);
    EXPECT_EQ(gpio.calls, (Calls{{"get", {22}, {0}}, {"get", {24}, {1}}}));

    Opened two = open(two_data_pins);
    two.gpio->calls.clear();
    two.gpio->levels = {{23, 1}};
    two.backend->drive(0x0F, {});
    EXPECT_EQ(two.backend->sense(), 0x1Fu);
    EXPECT_EQ(two.gpio->calls, (Calls{{"set", {4, 17, 27, 22}, {1, 1, 1, 1}}, {"get", {23, 24}, {1, 0}}}));
}

// A signal's power-down that cuts into a write cannot know what the lines hold:
// it sets every group, though its byte is the one written before.
TEST(GpioBackend, AWriteCutIntoSetsEveryGroup)
{
    Opened o = open(open_drain_data);
    o.gpio->calls.clear();
    o.gpio->during_set = [&] { o.backend->drive(0x00, {}); };
    o.backend->drive(0x04, {});
    EXPECT_EQ(o.gpio->calls,
              (Calls{{"set", {4, 17, 27}, {0, 0, 1}}, {"set", {4, 17, 27}, {0, 0, 0}}, {"set", {22}, {0}}}));
}

TEST(GpioBackend, CloseReleasesEveryGroupOnce)
{
    Opened o = open(open_drain_data);
    o.gpio->calls.clear();
    o.backend->close();
    o.backend->close();
    EXPECT_EQ(o.gpio->calls,
              (Calls{{"release", {4, 17, 27}, {}}, {"release", {22}, {}}, {"release", {24}, {}}, {"close", {}, {}}}));
}

struct Refusal {
    const char* name;
    void (*script)(RecordingGpio&);
    std::string group;
    std::string message;
    Calls after_open;  // what the refused open left behind it
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class GpioRefusalTest : public testing::TestWithParam<Refusal> {};

// Each refusal names the chip, the reason and what to do, and leaves nothing held.
TEST_P(GpioRefusalTest, SaysWhyAndWhatToDo)
{
    const Refusal& r = GetParam();
    Opened o = open(two_data_pins, r.script, r.group);
    EXPECT_FALSE(o.backend);
    EXPECT_EQ(o.refusal, r.message);
    Calls after(o.gpio->calls.begin() + 1, o.gpio->calls.end());
    EXPECT_EQ(after, r.after_open);
}

// clang-format off
const Refusal refusals[] = {
    {"no_such_chip", [](RecordingGpio& g) { g.open_error = ENOENT; }, "gpio",
     "cannot open /dev/gpiochip0: no such gpiochip (No such file or directory); the chips here are /dev/gpiochip0 "
     "and /dev/gpiochip1; gpiodetect (or ls /dev/gpiochip*) lists the chips, gpioinfo their lines; write the "
     "board's chip as \"port = /dev/gpiochipN\" in lp_cfg", {}},
    {"not_a_chip", [](RecordingGpio& g) { g.open_error = ENOTTY; }, "gpio",
     "cannot open /dev/gpiochip0: not a gpiochip (Inappropriate ioctl for device); gpiodetect (or ls "
     "/dev/gpiochip*) lists the chips, gpioinfo their lines; write the board's chip as \"port = /dev/gpiochipN\" "
     "in lp_cfg", {}},
    {"group_to_join", [](RecordingGpio& g) { g.open_error = EACCES; }, "gpio",
     "cannot open /dev/gpiochip0: permission denied (Permission denied); /dev/gpiochip0 belongs to group gpio: "
     "join the group gpio (sudo usermod -aG gpio $USER), then log in again", {}},
    {"root_only", [](RecordingGpio& g) { g.open_error = EACCES; }, "root",
     "cannot open /dev/gpiochip0: permission denied (Permission denied); only root may open /dev/gpiochip0: have "
     "the gpiochips given to group gpio by a udev rule, a file /etc/udev/rules.d/60-gpiochip.rules that holds the "
     "line SUBSYSTEM==\"gpio\", KERNEL==\"gpiochip*\", GROUP=\"gpio\", MODE=\"0660\" (then sudo groupadd -f gpio "
     "and sudo udevadm trigger), join the group gpio (sudo usermod -aG gpio $USER), then log in again", {}},
    {"line_past_the_chip", [](RecordingGpio& g) { g.lines = 20; }, "gpio",
     "cannot open /dev/gpiochip0: no line 27 for lp_cfg's clock = gpio27 (its lines are 0-19); gpioinfo "
     "/dev/gpiochip0 lists them: write the line the board is wired to, or the chip that has it "
     "(\"port = /dev/gpiochipN\")", {{"close", {}, {}}}},
    {"line_held", [](RecordingGpio& g) { g.held = {{23, "spi0 CS0"}}; }, "gpio",
     "cannot open /dev/gpiochip0: line 23 for lp_cfg's data_f = gpio23 is held by \"spi0 CS0\"; end the program "
     "that holds it, or free it from the driver or device-tree overlay that claims it (gpioinfo /dev/gpiochip0 "
     "shows each line's consumer), or wire the board to a free line", {{"close", {}, {}}}},
    {"line_held_by_no_one_named", [](RecordingGpio& g) { g.held = {{4, ""}}; }, "gpio",
     "cannot open /dev/gpiochip0: line 4 for lp_cfg's power = gpio4 is held by the kernel (no consumer named); "
     "end the program that holds it, or free it from the driver or device-tree overlay that claims it (gpioinfo "
     "/dev/gpiochip0 shows each line's consumer), or wire the board to a free line", {{"close", {}, {}}}},
    {"request_refused", [](RecordingGpio& g) { g.errors = {{"request", EINVAL}}; }, "gpio",
     "cannot open /dev/gpiochip0: line 4 for lp_cfg's power = gpio4 was refused (Invalid argument); gpioinfo "
     "/dev/gpiochip0 shows what the line can do",
     {{"request", {4, 17, 27, 22}, {output}}, {"close", {}, {}}}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Opening, GpioRefusalTest, testing::ValuesIn(refusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GpioBackend, AFailedWriteIsKept)
{
    Opened o = open(two_data_pins, [](RecordingGpio& g) { g.errors = {{"set", EIO}}; });
    o.backend->drive(0x01, {});
    ASSERT_NE(o.backend->failure(), nullptr);
    EXPECT_EQ(o.backend->failure()->message,
              "lost /dev/gpiochip0: gpiod_line_set_value_bulk failed (Input/output error); check that the port or "
              "adapter is still there, then run again");
}

}  // namespace
