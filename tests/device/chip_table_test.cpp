#include "device/chip_choice.h"
#include "device/chip_table.h"
#include "support/captured_stream.h"

#include <gtest/gtest.h>

namespace {

TEST(ChipTable, SelectsRowsByNumber)
{
    struct Row {
        int number, row;
    };
    for (Row r : {Row{1684, 1}, Row{1664, 2}, Row{2416, 3}, Row{2408, 4}, Row{2465, 5}, Row{0, 0}, Row{1234, 0}}) {
        support::CapturedStream captured_err(stderr);
        EXPECT_EQ(set_chiptype(r.number), r.row) << r.number;
        EXPECT_EQ(captured_err.text(), "") << r.number;
    }
}

TEST(ChipTable, NegativeNumberListsTheTable)
{
    support::CapturedStream captured_err(stderr);
    EXPECT_EQ(set_chiptype(-1), -1);
    EXPECT_EQ(captured_err.text(), " chips: 1684 1664 2416 2408 2465\n");
}

}  // namespace

namespace {

TEST(ChipTable, FindsPartsByNameInAnyCaseAndByDeviceId)
{
    EXPECT_EQ(chip_row_named("16F628A"), chip_row_named("16f628a"));
    EXPECT_EQ(chips[chip_row_named("12f675").value()].name, std::string("12f675"));
    EXPECT_EQ(chip_row_named("16x84"), 1);
    for (const char* no : {"16f628b", "16f62", "", "none", "16F628A "})
        EXPECT_FALSE(chip_row_named(no)) << no;
    // The revision bits do not count; an ID of no row, or none, finds nothing.
    EXPECT_EQ(chip_row_of_id(0x1065), chip_row_named("16f628a"));
    EXPECT_EQ(chip_row_of_id(0x0FD0), chip_row_named("12f675"));
    EXPECT_EQ(chip_row_of_id(0x0565), chip_row_named("16f84a"));
    for (std::uint16_t no : {0x3FFF, 0x0000, 0x1080})
        EXPECT_FALSE(chip_row_of_id(no)) << no;
    EXPECT_EQ(part_name(chips[chip_row_named("16f628a").value()]), "PIC16F628A");
    EXPECT_EQ(part_name(chips[1]), "16x84");
}

TEST(ChipChoice, TakesNamesAndNumbersAndRefusesTheRest)
{
    EXPECT_EQ(chip_asked(" 16F648A ").value(), chip_row_named("16f648a").value());
    EXPECT_EQ(chip_asked("2416").value(), 3);
    EXPECT_EQ(chip_asked("0").value(), 0);
    EXPECT_EQ(chip_asked("-5").value(), -1);
    for (const char* no : {"1234", "16f999", "x", ""}) {
        host::Result<int> refused = chip_asked(no);
        ASSERT_FALSE(refused) << no;
        EXPECT_EQ(refused.error().status, 1);
        EXPECT_NE(refused.error().message.find("or a part's name: 16c84, 16f83"), std::string::npos);
    }
}

}  // namespace
