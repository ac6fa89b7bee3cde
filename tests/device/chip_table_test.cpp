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
