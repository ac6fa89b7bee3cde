#include "cobrin/options.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "cobrin/usage.h"

namespace {

// usage() names the program as it was invoked, as the C library keeps it.
class InvokedAsCobrin {
public:
    InvokedAsCobrin() { program_invocation_name = name_; }
    ~InvokedAsCobrin() { program_invocation_name = before_; }

private:
    char name_[7] = "cobrin";
    char* before_ = program_invocation_name;
};

std::vector<std::int32_t> numbers(const char* argument, int count)
{
    const char* arg = argument;
    std::vector<std::int32_t> got;
    for (int i = 0; i < count; ++i)
        got.push_back(shiftNum(arg, "id number"));
    return got;
}

TEST(ShiftNum, ReadsListsInEveryNotation)
{
    using V = std::vector<std::int32_t>;
    EXPECT_EQ(numbers("1,2,3,4", 4), (V{1, 2, 3, 4}));
    EXPECT_EQ(numbers("1, 2, 3, 4", 4), (V{1, 2, 3, 4}));
    EXPECT_EQ(numbers("0x3F,7,010,4,99", 4), (V{0x3F, 7, 8, 4}));
    EXPECT_EQ(numbers("-1", 1), (V{-1}));
    EXPECT_EQ(numbers("0x1FFFFFFFF", 1), (V{INT32_MAX}));
}

TEST(ShiftNum, LeavesTheRestOfTheListForTheNextCall)
{
    const char* arg = "12,34";
    EXPECT_EQ(shiftNum(arg, "id number"), 12);
    EXPECT_STREQ(arg, ",34");
}

TEST(ShiftNumDeathTest, EndsAbruptlyOrExpectsANumber)
{
    InvokedAsCobrin invoked;
    EXPECT_EXIT(numbers("1,2", 3), testing::ExitedWithCode(1), "^cobrin: arglist ends abruptly\n\nUsage: cobrin");
    EXPECT_EXIT(numbers(nullptr, 1), testing::ExitedWithCode(1), "^cobrin: arglist ends abruptly\n");
    EXPECT_EXIT(numbers("1,,2", 2), testing::ExitedWithCode(1), "^cobrin: expecting id number, got \",2\"\nUsage");
}

// Each number is whole up to its comma: "3FF1" read as 3 would program 0x0003.
TEST(ShiftNumDeathTest, RefusesTextAfterTheDigits)
{
    InvokedAsCobrin invoked;
    EXPECT_EXIT(numbers("3FF1", 1), testing::ExitedWithCode(1), "^cobrin: 3FF1 is not a number: hex needs 0x\nUsage");
    EXPECT_EXIT(numbers("1,2x,3,4", 4), testing::ExitedWithCode(1), "^cobrin: 2x is not a number");
    const char* arg = "0x3FF1,5";
    EXPECT_EXIT(shiftOnlyNum(arg, "configuration word / fuses"), testing::ExitedWithCode(1),
                "^cobrin: expecting one configuration word / fuses, got \"0x3FF1,5\"\nUsage");
}

TEST(ShiftFuses, LettersBuildTheConfigurationWord)
{
    struct Row {
        const char* letters;
        std::int32_t word;
    };
    for (Row r : {Row{"CWR", 0x3FE7}, Row{"h", 0x3FF2}, Row{"xyz", 0x3FF1}, Row{"cwuh", 0x3FEE}, Row{"l", 0x3FF0},
                  Row{"R,x", 0x3FF1}, Row{" U ", 0x3FF9}}) {
        const char* arg = r.letters;
        EXPECT_EQ(shiftFuses(arg, "configuration word / fuses"), r.word) << r.letters;
    }
}

TEST(ShiftFusesDeathTest, EmptyArgument)
{
    InvokedAsCobrin invoked;
    const char* arg = "";
    EXPECT_EXIT(shiftFuses(arg, "configuration word / fuses"), testing::ExitedWithCode(1),
                "^cobrin: arglist ends abruptly\nUsage");
}

TEST(ShiftFileDeathTest, CannotOpenSaysWhatAndWhy)
{
    InvokedAsCobrin invoked;
    const char* arg = "/nonexistent/missing.hex";
    EXPECT_EXIT(shiftFile(arg, "hex intel format file"), testing::ExitedWithCode(2),
                "^cobrin: can't open hex intel format file /nonexistent/missing.hex: No such file or "
                "directory\n$");
}

}  // namespace
