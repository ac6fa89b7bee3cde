#include "pickline/chip_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>

#include <string>

#include "support/scratch_dir.h"

namespace {

using support::ScratchDir;
using ::testing::HasSubstr;

ChipRecord failed_chip()
{
    ChipRecord r;
    r.time = std::chrono::system_clock::from_time_t(1797885667);  // 2026-12-21 20:41:07 UTC
    r.board = "boards/lp_cfg.a";
    r.part = "PIC16F628A";
    r.device_id = 0x1060;
    r.revision = 2;
    r.serial = 1000;
    r.image_sum = 0x0A3F;
    r.image_sha256 = std::string(64, 'e');
    r.cells_read = 2050;
    r.cells_programmed = 12;
    r.result = ChipResult::verify_failed;
    r.failed_cells = {{0x10, 0x3000, 0x2000}, {0x2100, 0x41, 0xFF}};
    r.board_time_s = 1.23456;
    r.message = "word \"0x0010\"\\ failed\n\x01";
    return r;
}

TEST(ChipLog, ALineHoldsEveryFieldInOrderWithItsTextsEscaped)
{
    EXPECT_EQ(chip_log_line(failed_chip()),
              "{\"time\":\"2026-12-21T20:41:07Z\",\"board\":\"boards/lp_cfg.a\",\"part\":\"PIC16F628A\","
              "\"device_id\":4192,\"revision\":2,\"serial\":1000,\"image_sum\":\"0A3F\",\"image_sha256\":\"" +
                  std::string(64, 'e') +
                  "\",\"config\":null,\"cells_read\":2050,\"cells_programmed\":12,\"result\":\"verify failed\","
                  "\"failed_cells\":[{\"address\":16,\"want\":12288,\"have\":8192},{\"address\":8448,\"want\":65,"
                  "\"have\":255}],\"board_time_s\":1.235,"
                  "\"message\":\"word \\\"0x0010\\\"\\\\ failed\\u000A\\u0001\"}\n");
}

TEST(ChipLog, AChipWithoutAnswersHasNullsAndAnEmptyCellList)
{
    ChipRecord r;
    r.result = ChipResult::no_chip;
    std::string line = chip_log_line(r);
    EXPECT_THAT(line, HasSubstr("\"device_id\":null,\"revision\":null,\"serial\":null,"));
    EXPECT_THAT(line, HasSubstr("\"result\":\"no chip\",\"failed_cells\":[],\"board_time_s\":0.000,\"message\":\"\"}"));
}

TEST(ChipLog, AppendsALineAChipToWhatTheLogHeld)
{
    ScratchDir dir;
    dir.write("line.jsonl", "{\"earlier\":1}\n");
    {
        host::Result<ChipLog> log = ChipLog::open(dir.file("line.jsonl"));
        ASSERT_TRUE(log) << log.error().message;
        ASSERT_TRUE(log->append(failed_chip()));
        ChipRecord ok;
        ok.result = ChipResult::ok;
        ASSERT_TRUE(log->append(ok));
    }
    EXPECT_EQ(dir.read("line.jsonl"), "{\"earlier\":1}\n" + chip_log_line(failed_chip()) + chip_log_line(ChipRecord{}));
}

TEST(ChipLog, AWriteThatFailsIsTheRunsFailure)
{
    int fd = ::open("/dev/full", O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ChipLog log(fd, "/dev/full");
    host::Status appended = log.append(failed_chip());
    ASSERT_FALSE(appended);
    EXPECT_EQ(appended.error().status, 1);
    EXPECT_THAT(appended.error().message, HasSubstr("/dev/full"));
}

}  // namespace
