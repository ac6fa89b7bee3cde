#include "host/result.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

using host::Failure;
using host::Result;

Result<std::unique_ptr<int>> made(bool ok)
{
    if (!ok)
        return Failure{2, "cannot read x: No such file"};
    return std::make_unique<int>(7);
}

// What a caller does with a failure from below: hands it on as it came.
Result<int> passed_up(bool ok)
{
    auto r = made(ok);
    if (!r)
        return r.error();
    return **r + 1;
}

TEST(Result, CarriesAValueOrTheFailureUnchanged)
{
    Result<int> ok = passed_up(true);
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(*ok, 8);
    Result<int> refused = passed_up(false);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), (Failure{2, "cannot read x: No such file"}));
    EXPECT_THROW(refused.value(), std::logic_error);
    std::unique_ptr<int> moved = *made(true);  // a value that only moves comes out whole
    EXPECT_EQ(*moved, 7);
    EXPECT_TRUE(host::Status{});
    EXPECT_EQ(host::Status(Failure{1, "no"}).error().status, 1);
}

TEST(ResultDeathTest, AFailureEndsTheRunWithItsStatusAndMessage)
{
    EXPECT_EXIT(host::fail(Failure{2, "cannot write the trace t.vcd: No space left on device"}),
                testing::ExitedWithCode(2), ": cannot write the trace t.vcd: No space left on device\n");
}

// The search for lp_cfg says why in lines of its own before it fails: only the status is left.
TEST(ResultDeathTest, AFailureWithoutAMessageEndsTheRunSayingNothingMore)
{
    EXPECT_EXIT(
        {
            std::fputs("said already\n", stderr);
            host::fail(Failure{1, ""});
        },
        testing::ExitedWithCode(1), "^said already\n$");
}

}  // namespace
