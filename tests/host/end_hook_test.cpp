#include "host/fail.h"
#include "support/captured_stream.h"

#include <gtest/gtest.h>

namespace {

struct Ended {
    int status;
};

[[noreturn]] void throw_status(int status) { throw Ended{status}; }

void returns(int) {}

// The hook takes over the end of a refusal, after its message; unset, and with a
// hook that returns, the run ends with the status as before.
TEST(EndHook, ReplacesTheExitUntilUnset)
{
    host::set_end_hook(throw_status);
    support::CapturedStream captured_err(stderr);
    int status = -1;
    try {
        host::fail(2, "bad record");
    } catch (const Ended& e) {
        status = e.status;
    }
    std::string err = captured_err.text();
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.find(": bad record\n"), std::string::npos) << err;

    host::set_end_hook(returns);
    EXPECT_EXIT(host::end_run(3), testing::ExitedWithCode(3), "");
    host::set_end_hook(nullptr);
    EXPECT_EXIT(host::fail(1, "refused"), testing::ExitedWithCode(1), ": refused\n");
}

}  // namespace
