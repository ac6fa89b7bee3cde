#include "port/ppdev_backend.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include "support/fake_kernel.h"

namespace {

using support::Call;
using support::FakeKernel;

constexpr int base = 0x378;

struct Access {
    bool write;
    int slot;
    std::uint8_t byte;  // written, or expected from the read
};

struct MappingCase {
    const char* name;
    std::vector<Access> accesses;
    std::vector<Call> calls;
};

void PrintTo(const MappingCase& c, std::ostream* os) { *os << c.name; }

class PpdevMapping : public testing::TestWithParam<MappingCase> {};

TEST_P(PpdevMapping, RegistersBecomeIoctls)
{
    const MappingCase& c = GetParam();
    FakeKernel kernel;
    kernel.status = 0x78;
    host::OpenResult opened = host::open_ppdev("/dev/parport0", base, {}, kernel);
    ASSERT_TRUE(opened.backend) << opened.refusal;
    kernel.calls.clear();
    for (const Access& a : c.accesses) {
        if (a.write)
            opened.backend->registers()->out(base + a.slot, a.byte);
        else
            EXPECT_EQ(opened.backend->registers()->in(base + a.slot), a.byte) << "slot " << a.slot;
    }
    EXPECT_EQ(kernel.calls, c.calls);
}

const MappingCase mapping_cases[] = {
    {"data_register", {{true, 0, 0x5A}}, {{"PPWDATA", 0x5A}}},
    {"control_register_raw", {{true, 2, 0x0B}}, {{"PPWCONTROL", 0x0B}}},
    {"status_register", {{false, 1, 0x78}}, {{"PPRSTATUS", 0x78}}},
    {"outputs_read_back_what_was_written",
     {{true, 0, 0xA5}, {true, 2, 0x04}, {false, 0, 0xA5}, {false, 2, 0x04}},
     {{"PPWDATA", 0xA5}, {"PPWCONTROL", 0x04}}},
    {"the_status_register_takes_no_write", {{true, 1, 0xFF}}, {}},
};

INSTANTIATE_TEST_SUITE_P(Slots, PpdevMapping, testing::ValuesIn(mapping_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The claim writes the driver's starting control byte (c2 and c3 set): the
// board's off levels go to the control register next, with nothing between,
// then to the data register. The registers keep their bytes past the close.
TEST(Ppdev, ClaimsExclusivelyThenWritesTheOffLevelsControlFirstAndReleasesOnClose)
{
    FakeKernel kernel;
    host::OpenResult opened = host::open_ppdev("/dev/parport1", base, {0x80, 0x01}, kernel);
    ASSERT_TRUE(opened.backend);
    EXPECT_EQ(kernel.calls, (std::vector<Call>{{"open", O_RDWR},
                                               {"flock", 0},
                                               {"PPEXCL", 0},
                                               {"PPCLAIM", 0x0C},
                                               {"PPWCONTROL", 0x01},
                                               {"PPWDATA", 0x80}}));
    EXPECT_EQ(opened.backend->registers()->in(base + 2), 0x01);
    kernel.calls.clear();
    opened.backend->close();
    opened.backend->close();
    opened.backend.reset();
    EXPECT_EQ(kernel.calls, (std::vector<Call>{{"PPRELEASE", 0}, {"close", 0}}));
    EXPECT_EQ(kernel.data_register, 0x80);
    EXPECT_EQ(kernel.control_register, 0x01);
}

// The off levels are what the register shadow starts from: a drive of them
// writes nothing, a change writes only its register.
TEST(Ppdev, TheFirstDriveChangesOnlyWhatDiffersFromTheOffLevels)
{
    FakeKernel kernel;
    host::OpenResult opened = host::open_ppdev("/dev/parport0", base, {0x00, 0x04}, kernel);
    ASSERT_TRUE(opened.backend);
    opened.backend->use_lines({host::LineMask{0xFF} | host::LineMask{0xFF} << 16, 0});
    kernel.calls.clear();
    opened.backend->drive(host::LineMask{0x04} << 16, {});
    EXPECT_EQ(kernel.calls, std::vector<Call>{});
    opened.backend->drive(host::LineMask{0x01} | host::LineMask{0x04} << 16, {});
    EXPECT_EQ(kernel.calls, (std::vector<Call>{{"PPWDATA", 0x01}}));
}

// A parallel port has three registers: anything past them is a fault of ours,
// never a write dropped in silence.
TEST(PpdevDeathTest, AnAccessPastTheControlRegisterEndsTheRun)
{
    FakeKernel kernel;
    host::OpenResult opened = host::open_ppdev("/dev/parport0", base, {}, kernel);
    EXPECT_EXIT(opened.backend->registers()->out(base + 3, 1), testing::ExitedWithCode(1),
                "internal error: port 0x37b is none of /dev/parport0's registers \\(0x378-0x37a\\)");
    EXPECT_EXIT(opened.backend->registers()->in(base - 1), testing::ExitedWithCode(1), "port 0x377 is none of");
}

// The first failure is kept, naming the device, for the run to end with; a
// later one (the power-down's) is still tried and replaces nothing.
TEST(Ppdev, AFailedWriteIsKeptNamingTheDevice)
{
    FakeKernel kernel;
    host::OpenResult opened = host::open_ppdev("/dev/parport0", base, {}, kernel);
    EXPECT_EQ(opened.backend->failure(), nullptr);
    kernel.errors["PPWDATA"] = EIO;
    kernel.errors["PPWCONTROL"] = ENODEV;
    opened.backend->registers()->out(base, 1);
    opened.backend->registers()->out(base + 2, 1);
    ASSERT_NE(opened.backend->failure(), nullptr);
    EXPECT_EQ(*opened.backend->failure(),
              (host::Failure{1,
                             "lost /dev/parport0: PPWDATA failed (Input/output error); check that the port or "
                             "adapter is still there, then run again"}));
}

}  // namespace
