#include "host/backend_choice.h"

#include <gtest/gtest.h>

#include <optional>

#include "port/backend_table.h"
#include "support/captured_stream.h"
#include "support/fake_kernel.h"

namespace {

using host::BackendChoice;
using host::BackendKind;
using support::FakeKernel;

const std::string sysctl = "/proc/sys/dev/parport/";

// The failure a refused choice carries; nothing when the choice was made.
template <typename T>
std::optional<host::Failure> refusal_of(const host::Result<T>& choice)
{
    if (choice)
        return std::nullopt;
    return choice.error();
}

// A machine whose parport driver found a port at 0x3BC first, then one at 0x378,
// and a PCI card.
FakeKernel three_ports()
{
    FakeKernel kernel;
    kernel.files = {
        {sysctl + "default/spintime", "500\n"},
        {sysctl + "parport0/base-addr", "956\t1980\n"},
        {sysctl + "parport1/base-addr", "888\t1912\n"},
        {sysctl + "parport2/base-addr", "53264\t53256\n"},
    };
    return kernel;
}

struct Row {
    const char* port;
    int base;
    BackendChoice want;
};

void expect_choices(FakeKernel& kernel, const std::vector<Row>& rows)
{
    for (const Row& r : rows) {
        EXPECT_EQ(host::choose_backend(r.port, r.base, kernel).value(), r.want) << r.port << " " << std::hex << r.base;
        EXPECT_EQ(host::intended_backend(r.port, r.base, kernel), r.want) << r.port << " " << std::hex << r.base;
    }
}

// A "port" line is taken as written, whatever the kernel lists.
TEST(BackendChoice, FromThePortLine)
{
    FakeKernel kernel = three_ports();
    expect_choices(kernel, {
                               {"sim:board", 0x378, {BackendKind::sim, "board", 0x378}},
                               {"/dev/parport1", 0, {BackendKind::ppdev, "/dev/parport1", 0}},
                               {"/dev/parport0", 0x378, {BackendKind::ppdev, "/dev/parport0", 0x378}},
                               {"/dev/ttyUSB0", 0x3F8, {BackendKind::tty, "/dev/ttyUSB0", 0x3F8}},
                               {"io", 0x378, {BackendKind::raw_io, "", 0x378}},
                               {"/dev/gpiochip0", 0, {BackendKind::gpio, "/dev/gpiochip0", 0}},
                               {"gpio-sim:board", 0, {BackendKind::gpio_sim, "board", 0}},
                           });
}

// The base names the port the kernel lists at that address, a PCI card's too.
TEST(BackendChoice, BaseOfAListedParport)
{
    FakeKernel kernel = three_ports();
    expect_choices(kernel, {
                               {"", 0x378, {BackendKind::ppdev, "/dev/parport1", 0x378}},
                               {"", 0x3BC, {BackendKind::ppdev, "/dev/parport0", 0x3BC}},
                               {"", 0xD010, {BackendKind::ppdev, "/dev/parport2", 0xD010}},
                               {"", 0x3F8, {BackendKind::tty, "/dev/ttyS0", 0x3F8}},
                               {"", 0x300, {BackendKind::raw_io, "", 0x300}},
                           });
}

// No parport driver loaded: nothing listed, so the usual names; opening then
// fails with the advice to load the drivers.
TEST(BackendChoice, NothingListedUsualNames)
{
    FakeKernel kernel;
    kernel.files = {{sysctl + "default/spintime", "500\n"}};
    expect_choices(kernel, {
                               {"", 0x378, {BackendKind::ppdev, "/dev/parport0", 0x378}},
                               {"", 0x278, {BackendKind::ppdev, "/dev/parport1", 0x278}},
                               {"", 0x3BC, {BackendKind::ppdev, "/dev/parport2", 0x3BC}},
                               {"", 0x3F8, {BackendKind::tty, "/dev/ttyS0", 0x3F8}},
                               {"", 0x2E8, {BackendKind::tty, "/dev/ttyS3", 0x2E8}},
                               {"", 0x300, {BackendKind::raw_io, "", 0x300}},
                               {"", 0xD010, {BackendKind::raw_io, "", 0xD010}},
                           });
}

TEST(BackendChoiceRefusal, AParallelBaseTheKernelDoesNotListIsRefusedNamingWhatIsThere)
{
    FakeKernel kernel = three_ports();
    EXPECT_EQ(host::intended_backend("", 0x278, kernel), std::nullopt);
    EXPECT_EQ(refusal_of(host::choose_backend("", 0x278, kernel)),
              (host::Failure{1,
                             "no parallel port at base 0x278: the kernel lists parport0 at 0x3bc, parport1 at "
                             "0x378 and parport2 at 0xd010 (/proc/sys/dev/parport); write the board's port in "
                             "lp_cfg: \"port = /dev/parport0\" or \"port = /dev/parport1\" or \"port = "
                             "/dev/parport2\""}));

    FakeKernel one;
    one.files = {{sysctl + "parport0/base-addr", "956\t1980\n"}};
    EXPECT_EQ(refusal_of(host::choose_backend("", 0x378, one)),
              (host::Failure{1,
                             "no parallel port at base 0x378: the kernel lists parport0 at 0x3bc "
                             "(/proc/sys/dev/parport); write the board's port in lp_cfg: \"port = "
                             "/dev/parport0\""}));
}

class BackendChoiceVerbose : public testing::Test {
protected:
    std::string note_of(FakeKernel& kernel, const std::string& port, int base)
    {
        support::CapturedStream captured_err(stderr);
        static_cast<void>(host::choose_backend(port, base, kernel, verbose));  // only its note is looked at
        return captured_err.text();
    }
    int verbose = 0;  // the run's -v
};

TEST_F(BackendChoiceVerbose, SaysWhichDeviceTheBaseChoseAndWhy)
{
    FakeKernel listed = three_ports();
    FakeKernel nothing;
    const std::string me = std::string(program_invocation_short_name) + ": ";
    EXPECT_EQ(note_of(listed, "", 0x378), "") << "said only under -v";
    EXPECT_EQ(host::intended_backend("", 0x378, listed)->device, "/dev/parport1");

    verbose = 1;
    EXPECT_EQ(note_of(listed, "", 0x378),
              me + "base 0x378 is parport1 (/proc/sys/dev/parport/parport1/base-addr): using /dev/parport1\n");
    EXPECT_EQ(note_of(nothing, "", 0x378),
              me + "no parallel ports listed in /proc/sys/dev/parport (no parport driver loaded): base 0x378 taken "
                   "as /dev/parport0, its usual name\n");
    EXPECT_EQ(note_of(listed, "", 0x2F8), me + "base 0x2f8 is the usual address of /dev/ttyS1: using it\n");
    EXPECT_EQ(note_of(listed, "", 0x300),
              me + "base 0x300 is no parallel port the kernel lists (parport0 at 0x3bc, parport1 at 0x378 and "
                   "parport2 at 0xd010) and no usual port address: raw port I/O\n");
    EXPECT_EQ(note_of(nothing, "", 0x300),
              me + "base 0x300 is no parallel port the kernel lists and no usual port address: raw port I/O\n");
    EXPECT_EQ(note_of(listed, "/dev/parport0", 0x378), "") << "a port line is the user's own choice";
}

TEST(BackendChoiceRefusal, UnknownPortSaysWhatIsAccepted)
{
    FakeKernel kernel;
    EXPECT_EQ(host::intended_backend("lpt1", 0, kernel), std::nullopt);
    EXPECT_EQ(refusal_of(host::choose_backend("lpt1", 0, kernel)),
              (host::Failure{1,
                             "unknown port \"lpt1\" in lp_cfg; use sim:FILE, /dev/parportN, /dev/ttyXXX, "
                             "/dev/gpiochipN, gpio-sim:FILE or io"}));
}

TEST(BackendChoiceRefusal, NoPortAtAllIsRefused)
{
    FakeKernel kernel = three_ports();
    host::BackendChoice choice = host::choose_backend("", 0, kernel).value();
    EXPECT_EQ(refusal_of(port::backend_row(choice.kind).open({choice, "", Wiring{}})),
              (host::Failure{1,
                             "no port configured: lp_cfg has neither a \"port\" nor a \"base\" line "
                             "(for example \"port = /dev/parport0\" or \"base = 0x378\")"}));
}

}  // namespace
