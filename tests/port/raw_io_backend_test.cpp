/*
 * Runs host::open_raw_io against a FakeKernel, so no real port is touched. The refusal table sets
 * the error ioperm gives and the process's user ids, then compares the whole Failure, status and
 * text; the last test takes the path that opens and checks the calls the kernel recorded.
 */
#include "port/raw_io_backend.h"

#include <gtest/gtest.h>

#include "support/fake_kernel.h"

namespace {

using support::Call;
using support::FakeKernel;

const std::string through_a_driver =
    "reach the port through its driver instead: write \"port = /dev/parport0\" (group lp) or "
    "\"port = /dev/ttyS0\" (group dialout) in lp_cfg";
// Starts with its own semicolon because it is appended straight to a reason, as in "Operation not
// permitted" + needs_root.
const std::string needs_root =
    "; raw port access needs root (CAP_SYS_RAWIO). As an ordinary user, write \"port = /dev/parport0\" "
    "(group lp) or \"port = /dev/ttyS0\" (group dialout) in lp_cfg";

struct RefusalCase {
    const char* name;
    // 0 lets ioperm succeed, so a refusal in that row can come only from the ids.
    int err;  // what ioperm fails with
    // Differing ids, such as uid 1000 with euid 0, stand for a set-user-ID program.
    unsigned uid, euid;
    std::string message;  // after "cannot access I/O ports 0x378-0x37f: "
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class RawIoRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(RawIoRefusal, SaysWhyAndWhatToDo)
{
    const RefusalCase& c = GetParam();
    FakeKernel kernel;
    kernel.ioperm_error = c.err;
    kernel.uid = c.uid;
    kernel.euid = c.euid;
    host::Result<std::unique_ptr<host::PortBackend>> opened = host::open_raw_io(0x378, kernel);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), (host::Failure{1, "cannot access I/O ports 0x378-0x37f: " + c.message}));
}

// Shared by the root and the user row: with ENOSYS the ids must not change the advice, since
// becoming root would not help.
const std::string no_ioperm =
    "this kernel has no raw port access, not even for root: it is built without "
    "CONFIG_X86_IOPL_IOPERM (Function not implemented); " +
    through_a_driver;

const RefusalCase refusal_cases[] = {
    {"no_ioperm_in_the_kernel_for_root", ENOSYS, 0, 0, no_ioperm},
    {"no_ioperm_in_the_kernel_for_a_user", ENOSYS, 1000, 1000, no_ioperm},
    {"root_refused_by_lockdown", EPERM, 0, 0,
     "the kernel refuses raw port access even to root (Operation not permitted): it is locked down "
     "(/sys/kernel/security/lockdown shows how; Secure Boot locks it, and dmesg then says \"raw io port "
     "access is restricted\"), or this process lacks CAP_SYS_RAWIO (as in a container); " +
         through_a_driver},
    {"a_user_needs_root", EPERM, 1000, 1000, "Operation not permitted" + needs_root},
    {"set_user_id_is_refused_before_asking", 0, 1000, 0, "refused in a set-user-ID program" + needs_root},
    {"other_failures_say_the_systems_words", EINVAL, 0, 0, "Invalid argument; " + through_a_driver},
};

// GoogleTest needs each name to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Errors, RawIoRefusal, testing::ValuesIn(refusal_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ioperm covers the whole 16-bit port space: a PCI card's base is asked for the
// same way, and the access is given back on close.
TEST(RawIo, AsksIopermForTheEightRegistersAndGivesThemBackOnClose)
{
    for (int base : {0x378, 0xD010}) {
        FakeKernel kernel;
        // Equal ids keep this run clear of the set-user-ID refusal.
        kernel.uid = kernel.euid = 0;
        std::unique_ptr<host::PortBackend> backend = host::open_raw_io(base, kernel).value();
        ASSERT_TRUE(backend);
        backend->close();
        // Neither a second close nor the destructor may add another "ioperm 8 off"; the reset
        // comes before the comparison so that a repeat would show.
        backend->close();
        backend.reset();
        EXPECT_EQ(kernel.calls, (std::vector<Call>{{"ioperm 8 on", base}, {"ioperm 8 off", base}}));
    }
}

}  // namespace
