#include "pickline/job_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/scratch_dir.h"

namespace {

using support::ScratchDir;

constexpr const char* minimal = "image = fw.hex\nchip = 16f628a\nlog = line.jsonl\nboards = a.cfg\n";

TEST(JobFile, ReadsEveryKeywordWithCommentsAndCrLfAndResolvesThePaths)
{
    ScratchDir dir;
    std::string path = dir.write("jobs/line.job",
                                 "# the morning shift\r\n"
                                 "image = fw/firmware.hex   # built by make\r\n"
                                 "\r\n"
                                 "format = hex16\r\n"
                                 "  chip = 16F628A\r\n"
                                 "config = 0x3F18\r\n"
                                 "erase = no\r\n"
                                 "verify = no\r\n"
                                 "serial = retlw 0x07F0\r\n"
                                 "serial_start = 1000\r\n"
                                 "serial_step = 5\r\n"
                                 "serial_format = ascii\r\n"
                                 "serial_digits = 6\r\n"
                                 "counter = line.count\r\n"
                                 "log = /var/log/line.jsonl\r\n"
                                 "boards = lp_cfg.a  lp_cfg.b\r\n");
    host::Result<Job> job = read_job_file(path);
    ASSERT_TRUE(job) << job.error().message;
    const std::string folder = dir.path() + "/jobs/";
    EXPECT_EQ(job->image, folder + "fw/firmware.hex");
    EXPECT_EQ(job->format, ImageFormat::hex16);
    EXPECT_STREQ(chips[job->chip_row].name, "16f628a");
    EXPECT_EQ(job->config, 0x3F18);
    EXPECT_FALSE(job->erase);
    EXPECT_FALSE(job->verify);
    EXPECT_EQ(job->serial.place, SerialPlace::retlw);
    EXPECT_EQ(job->serial.address, 0x07F0u);
    EXPECT_EQ(job->serial.start, 1000u);
    EXPECT_EQ(job->serial.step, 5u);
    EXPECT_EQ(job->serial.format, SerialFormat::ascii);
    EXPECT_EQ(job->serial.digits, 6);
    EXPECT_EQ(job->counter, folder + "line.count");
    EXPECT_EQ(job->log, "/var/log/line.jsonl");
    ASSERT_EQ(job->boards.size(), 2u);
    EXPECT_EQ(job->boards[1].named, "lp_cfg.b");
    EXPECT_EQ(job->boards[1].path, folder + "lp_cfg.b");
}

TEST(JobFile, LeftOutKeywordsTakeTheirDefaults)
{
    ScratchDir dir;
    host::Result<Job> job = read_job_file(dir.write("line.job", minimal));
    ASSERT_TRUE(job) << job.error().message;
    EXPECT_EQ(job->format, ImageFormat::hex8);
    EXPECT_FALSE(job->config);
    EXPECT_TRUE(job->erase);
    EXPECT_TRUE(job->verify);
    EXPECT_EQ(job->serial.place, SerialPlace::none);
    EXPECT_EQ(job->counter, "");
}

struct Mistake {
    const char* added;  // after the minimal job's four lines
    const char* message;
};

const Mistake mistakes[] = {
    {"imgae = fw.hex\n", ":5: unknown keyword \"imgae\" (did you mean \"image\"?)"},
    {"colour = red\n", ":5: unknown keyword \"colour\" (keywords: image, format, chip,"},
    {"chip = 16f84a\n", ":5: chip is given twice (first on line 2): keep one"},
    {"just words\n", ":5: \"just words\" is not a \"keyword = value\" line"},
    {"erase =   # later\n", ":5: erase has no value"},
    {"format = hex32\n", ":5: format = hex32: takes hex8, hex16, pictools"},
    {"config = 0x4000\n", ":5: config = 0x4000: a configuration word has 14 bits"},
    {"config = 3F18\n", ":5: config = 3F18: not a number"},
    {"serial = retlw\ncounter = c\n", ":5: serial = retlw: needs the address of its first cell"},
    {"serial = ids 12\ncounter = c\n", ":5: serial = ids 12: one address at most"},
    {"serial = ids\ncounter = c\nserial_step = 0\n", ":7: serial_step = 0: must be 1 or more"},
    {"serial = ids\n", ":5: a serial number needs a counter file"},
    {"serial_start = 5\n", ":5: serial_start is for a serial number, and serial is none"},
    {"serial = ids\ncounter = c\nserial_start = 268435456\n", ":7: the serial number 268435456 does not fit"},
    {"serial = ids\ncounter = c\nserial_digits = 4\n", ":7: serial = ids takes no serial_digits"},
    {"serial = retlw 0x7FE\ncounter = c\n", ":5: the serial number's 4 retlw words from 0x07FE reach past"},
    {"serial = eeprom 0x217E\ncounter = c\nserial_format = bcd\nserial_digits = 5\n",
     ":5: the serial number's 3 bytes from data EEPROM byte 126 reach past the PIC16F628A's 128 bytes"},
    {"serial = eeprom 0\ncounter = c\nserial_digits = 9\n", ":7: serial_digits = 9: this serial_format takes 1 to 8"},
    {"format = pictools\n", ":5: a pictools image is for the '84s, not the PIC16F628A"},
    {"boards = b.cfg\n", ":5: boards is given twice"},
};

TEST(JobFile, EachMistakeIsRefusedWithItsLine)
{
    for (const Mistake& m : mistakes) {
        ScratchDir dir;
        std::string path = dir.write("line.job", std::string(minimal) + m.added);
        host::Result<Job> job = read_job_file(path);
        ASSERT_FALSE(job) << m.added;
        EXPECT_EQ(job.error().status, 2);
        EXPECT_THAT(job.error().message, ::testing::StartsWith(path + m.message)) << m.added;
    }
}

TEST(JobFile, ChipsAndBoardsAreCheckedAndRequiredKeywordsNamed)
{
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"chip = 12f6755\n", ":1: chip = 12f6755: no such part (did you mean 12f675?)"},
        {"chip = 24c16\n", ":1: chip = 24c16: not a PIC"},
        {"boards = a b a\n", ":1: boards: a is named twice"},
        {"image = fw.hex\nchip = 16f84a\nlog = l\n", ": no boards line: name one lp_cfg a board"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        std::string path = dir.write("line.job", c.text);
        host::Result<Job> job = read_job_file(path);
        ASSERT_FALSE(job) << c.text;
        EXPECT_THAT(job.error().message, ::testing::StartsWith(path + c.message)) << c.text;
    }
    host::Result<Job> none = read_job_file("/nonexistent/line.job");
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().status, 2);
}

}  // namespace
