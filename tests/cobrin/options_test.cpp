#include "cobrin/options.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "cobrin/usage.h"
#include "device/chip_table.h"
#include "device/config_layout.h"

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

// The numbers read, or the refusal that stopped the list.
host::Result<std::vector<std::int32_t>> numbers(const char* argument, int count)
{
    const char* arg = argument;
    std::vector<std::int32_t> got;
    for (int i = 0; i < count; ++i) {
        host::Result<std::int32_t> number = shiftNum(arg, "id number");
        if (!number)
            return number.error();
        got.push_back(*number);
    }
    return got;
}

TEST(ShiftNum, ReadsListsInEveryNotation)
{
    using V = std::vector<std::int32_t>;
    EXPECT_EQ(*numbers("1,2,3,4", 4), (V{1, 2, 3, 4}));
    EXPECT_EQ(*numbers("1, 2, 3, 4", 4), (V{1, 2, 3, 4}));
    EXPECT_EQ(*numbers("0x3F,7,010,4,99", 4), (V{0x3F, 7, 8, 4}));
    EXPECT_EQ(*numbers("-1", 1), (V{-1}));
    EXPECT_EQ(*numbers("0x1FFFFFFFF", 1), (V{INT32_MAX}));
}

TEST(ShiftNum, LeavesTheRestOfTheListForTheNextCall)
{
    const char* arg = "12,34";
    EXPECT_EQ(*shiftNum(arg, "id number"), 12);
    EXPECT_STREQ(arg, ",34");
}

// A refusal is a usage error (status 1), in the words usage() writes before
// the usage text. Each number is whole up to its comma: "3FF1" read as 3 would
// program 0x0003.
TEST(ShiftNum, RefusesWhatIsNoWholeNumber)
{
    struct Row {
        const char* argument;
        int count;
        const char* message;
    };
    for (Row r :
         {Row{"1,2", 3, "arglist ends abruptly\n"}, Row{nullptr, 1, "arglist ends abruptly\n"},
          Row{"1,,2", 2, "expecting id number, got \",2\""}, Row{"3FF1", 1, "3FF1 is not a number: hex needs 0x"}}) {
        host::Result<std::vector<std::int32_t>> got = numbers(r.argument, r.count);
        ASSERT_FALSE(got) << (r.argument ? r.argument : "(none)");
        EXPECT_EQ(got.error(), (host::Failure{1, r.message}));
    }
    host::Result<std::vector<std::int32_t>> got = numbers("1,2x,3,4", 4);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().message.rfind("2x is not a number", 0), 0u) << got.error().message;
    const char* arg = "0x3FF1,5";
    host::Result<std::int32_t> one = shiftOnlyNum(arg, "configuration word / fuses");
    ASSERT_FALSE(one);
    EXPECT_EQ(one.error(), (host::Failure{1, "expecting one configuration word / fuses, got \"0x3FF1,5\""}));
}

// The refusal ends the run as usage() ends it: the message, the usage text, status 1.
TEST(ShiftNumDeathTest, ARefusalEndsTheRunAsUsageDoes)
{
    InvokedAsCobrin invoked;
    EXPECT_EXIT(or_usage(numbers("1,2", 3)), testing::ExitedWithCode(1),
                "^cobrin: arglist ends abruptly\n\nUsage: cobrin");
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
        EXPECT_EQ(*shiftFuses(arg, "configuration word / fuses"), r.word) << r.letters;
    }
}

// C and U mean protection on and the power-up timer on, in the bits of each part.
TEST(ShiftFuses, LettersFollowThePart)
{
    struct Row {
        ConfigLayout layout;
        const char* letters;
        std::int32_t word;
    };
    for (Row r : {Row{ConfigLayout::pic16c84, "", 0x3FF1}, Row{ConfigLayout::pic16c84, "cu", 0x3FE9},
                  Row{ConfigLayout::pic16f84, "", 0x3FF9}, Row{ConfigLayout::pic16f84, "u", 0x3FF1},
                  Row{ConfigLayout::pic16f84, "c", 0x0009}, Row{ConfigLayout::pic16f84, "CWUR", 0x0007},
                  Row{ConfigLayout::either_16x84, "cu", 0x3FE9}}) {
        const char* arg = r.letters[0] ? r.letters : " ";
        EXPECT_EQ(*shiftFuses(arg, "fuses", r.layout), r.word) << r.letters;
    }
}

TEST(ShiftFuses, APartOfItsOwnLayoutIsRefused)
{
    const char* arg = "cu";
    host::Result<std::int32_t> word = shiftFuses(arg, "fuses", ConfigLayout::own);
    ASSERT_FALSE(word);
    EXPECT_EQ(word.error().status, 1);
    EXPECT_NE(word.error().message.find("give the word with -c"), std::string::npos);
}

TEST(ConfigLayout, EachRowHasItsLayout)
{
    const std::pair<const char*, ConfigLayout> rows[] = {
        {"16c84", ConfigLayout::pic16c84},  {"16f83", ConfigLayout::pic16f84}, {"16f84", ConfigLayout::pic16f84},
        {"16f84a", ConfigLayout::pic16f84}, {"16f627", ConfigLayout::own},     {"16f628a", ConfigLayout::own},
        {"12f675", ConfigLayout::own},      {"16f676", ConfigLayout::own},
    };
    for (const auto& [name, layout] : rows)
        EXPECT_EQ(config_layout(chips[*chip_row_named(name)]), layout) << name;
    EXPECT_EQ(config_layout(chips[chip_row(1684)]), ConfigLayout::either_16x84);
    EXPECT_EQ(config_layout(chips[chip_row(1664)]), ConfigLayout::either_16x84);
}

TEST(ShiftFuses, EmptyArgument)
{
    const char* arg = "";
    host::Result<std::int32_t> word = shiftFuses(arg, "configuration word / fuses");
    ASSERT_FALSE(word);
    EXPECT_EQ(word.error(), (host::Failure{1, "arglist ends abruptly"}));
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
