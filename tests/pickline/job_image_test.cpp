#include "pickline/job_image.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "pickline/patched_image.h"
#include "pickline/sha256.h"
#include "support/hex_record.h"
#include "support/scratch_dir.h"

namespace {

using support::hex_record;
using support::ScratchDir;
using ::testing::HasSubstr;

const chip_info& chip(const char* name) { return chips[*chip_row_named(name)]; }

// The same image in both layouts: two program words, the ID words, the
// configuration word and two data bytes, a record a line.
const std::string hex8_image = hex_record(4, 0, 0, "00308600") + hex_record(8, 0x4000, 0, "0100020003000400") +
                               hex_record(2, 0x400E, 0, "183F") + hex_record(4, 0x4200, 0, "41004200") +
                               hex_record(0, 0, 1, "");
const std::string hex16_image = hex_record(2, 0, 0, "30000086") + hex_record(4, 0x2000, 0, "0001000200030004") +
                                hex_record(1, 0x2007, 0, "3F18") + hex_record(2, 0x2100, 0, "00410042") +
                                hex_record(0, 0, 1, "");

std::map<std::uint32_t, std::uint16_t> values(const JobImage& image)
{
    std::map<std::uint32_t, std::uint16_t> out;
    for (const auto& [address, cell] : image.cells)
        out[address] = cell.value;
    return out;
}

const std::map<std::uint32_t, std::uint16_t> image_cells = {
    {0, 0x3000}, {1, 0x0086},      {0x2000, 1},    {0x2001, 2},    {0x2002, 3},
    {0x2003, 4}, {0x2007, 0x3F18}, {0x2100, 0x41}, {0x2101, 0x42},
};

TEST(JobImage, BothHexLayoutsGiveTheSameCellsWithTheirLines)
{
    ScratchDir dir;
    for (auto [text, format] : {std::pair{hex8_image, ImageFormat::hex8}, std::pair{hex16_image, ImageFormat::hex16}}) {
        host::Result<JobImage> image = read_job_image(dir.write("fw.hex", text), format, chip("16f628a"));
        ASSERT_TRUE(image) << image.error().message;
        EXPECT_EQ(values(*image), image_cells);
        EXPECT_EQ(image->cells.at(0x2007).line, 3);
        EXPECT_EQ(image->cells.at(0x2101).line, 4);
        EXPECT_EQ(image->sha256, sha256_hex(text));
    }
}

TEST(JobImage, APictoolsImageGivesItsCells)
{
    ScratchDir dir;
    std::string path = dir.write("fw.pic", "T84\nI 1 2 3 4\nA0\nD2 3000 0086\nB0\nD2 41 42\nP1\nC2\n");
    host::Result<JobImage> image = read_job_image(path, ImageFormat::pictools, chip("16f84a"));
    ASSERT_TRUE(image) << image.error().message;
    std::map<std::uint32_t, std::uint16_t> want = image_cells;
    want[0x2007] = 0x3FFE;  // P1 leaves bit 4 set, C2 the oscillator bits 10
    EXPECT_EQ(values(*image), want);
    EXPECT_EQ(image->cells.at(0x2007).line, 8);

    host::Result<JobImage> not_84 = read_job_image(path, ImageFormat::pictools, chip("16f628a"));
    ASSERT_FALSE(not_84);
    EXPECT_EQ(not_84.error().status, 1);
}

TEST(JobImage, RecordsOutsideTheChipOrOfHalfWordsAreRefusedWithTheirLine)
{
    const struct {
        std::string record;
        const char* fault;
    } cases[] = {
        {hex_record(2, 0x1000, 0, "FF3F"), "line 2: program word 0x0800 is past the chip's program memory"},
        {hex_record(2, 0x4300, 0, "FF00"), "line 2: data EEPROM byte 128 is past the PIC16F628A's 128 bytes"},
        {hex_record(2, 0x0003, 0, "FF3F"), "line 2: data record at byte address 0x0003 of 2 bytes"},
        {hex_record(3, 0x0000, 0, "FF3FFF"), "line 2: data record at byte address 0x0000 of 3 bytes"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        std::string text = hex_record(2, 0, 0, "0030") + c.record + hex_record(0, 0, 1, "");
        host::Result<JobImage> image = read_job_image(dir.write("fw.hex", text), ImageFormat::hex8, chip("16f628a"));
        ASSERT_FALSE(image) << c.record;
        EXPECT_EQ(image.error().status, 2);
        EXPECT_THAT(image.error().message, HasSubstr(c.fault));
    }
    host::Result<JobImage> missing = read_job_image("/nonexistent/fw.hex", ImageFormat::hex8, chip("16f628a"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().status, 2);
}

// A blank part's sums as MPLAB shows them, and the job's word in place of the image's.
TEST(JobImage, ChecksumCountsErasedWordsAndTheConfigurationWordsOwnBits)
{
    const JobImage blank{"blank.hex", {}, ""};
    EXPECT_EQ(image_checksum(blank, chip("16f84a"), std::nullopt), 0x3BFF);
    EXPECT_EQ(image_checksum(blank, chip("16f628a"), std::nullopt), 0x19FF);

    ScratchDir dir;
    JobImage image = *read_job_image(dir.write("fw.hex", hex8_image), ImageFormat::hex8, chip("16f628a"));
    // Two words differ from erased: 0x3000 and 0x0086 in place of 2 x 0x3FFF;
    // the configuration word's bits 12-9 are not its own.
    const unsigned words = 0xF800 - 2 * 0x3FFF + 0x3000 + 0x0086;
    EXPECT_EQ(image_checksum(image, chip("16f628a"), std::nullopt), (words + (0x3F18 & 0x21FF)) & 0xFFFF);
    EXPECT_EQ(image_checksum(image, chip("16f628a"), 0x0000), words & 0xFFFF);
    EXPECT_EQ(config_word(image, chip("16f628a"), std::nullopt), 0x3F18);
    // A second configuration word counts with its own bits.
    const chip_info& two_words = chip("16f88");
    JobImage with_config2{"fw.hex", {{0x2008, {0x0000, 1}}}, ""};
    EXPECT_EQ(static_cast<std::uint16_t>(image_checksum(blank, two_words, std::nullopt) -
                                         image_checksum(with_config2, two_words, std::nullopt)),
              two_words.pic.config2_bits);
    EXPECT_EQ(config_word(blank, chip("16f628a"), std::nullopt), std::nullopt);
}

TEST(PatchedImage, WritesTheImageWithTheSerialCellsAsHex16)
{
    ScratchDir dir;
    JobImage image = *read_job_image(dir.write("fw.hex", hex8_image), ImageFormat::hex8, chip("16f628a"));
    const std::vector<SerialCell> serial = {{0x2000, 0x11}, {0x7FF, 0x3407}, {0x2102, 0x99}};
    std::string text = patched_hex16(image, chip("16f628a"), serial, 0x3F10);

    host::Result<JobImage> back = read_job_image(dir.write("back.hex", text), ImageFormat::hex16, chip("16f628a"));
    ASSERT_TRUE(back) << back.error().message << "\n" << text;
    std::map<std::uint32_t, std::uint16_t> want = image_cells;
    want[0x2000] = 0x11;
    want[0x7FF] = 0x3407;
    want[0x2102] = 0x99;
    want[0x2007] = 0x3F10;
    EXPECT_EQ(values(*back), want);
}

TEST(PatchedImage, CutsRunsIntoRecordsOfEightWords)
{
    JobImage image{"fw.hex", {}, ""};
    for (std::uint32_t a = 0; a < 10; ++a)
        image.cells[a] = {static_cast<std::uint16_t>(a), 1};
    EXPECT_EQ(patched_hex16(image, chip("16f628a"), {}, 0x3FFF),
              hex_record(8, 0, 0, "00000001000200030004000500060007") + hex_record(2, 8, 0, "00080009") +
                  hex_record(1, 0x2007, 0, "3FFF") + ":00000001FF\n");
}

}  // namespace
