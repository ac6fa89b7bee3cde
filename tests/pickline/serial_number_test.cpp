/*
 * Turns serial numbers into chip cells through serial_cells and checks both the cells and the
 * refusals. A SerialSettings gives the place, address, format and digit count, and the chip gives
 * the limits. The first tests run tables of layouts, one with the expected cells and one with
 * numbers a step too large. The later ones check settings before a number is used, through
 * serial_settings_fault, and compare finished cells with a firmware image, through
 * serial_clash_note. Each failure is tested before its message is read.
 */
#include "pickline/serial_number.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using ::testing::HasSubstr;

// The lookup result is dereferenced unchecked, so `name` must be a chip the table has.
const chip_info& chip(const char* name) { return chips[*chip_row_named(name)]; }

// Only these four fields are set; the others, `start` among them, keep their defaults until a test
// changes them.
SerialSettings settings(SerialPlace place, std::uint32_t address, SerialFormat format, std::optional<int> digits)
{
    SerialSettings s;
    s.place = place;
    s.address = address;
    s.format = format;
    s.digits = digits;
    return s;
}

// One row for both tables; the refusal table leaves `cells` empty because no cells come back
// there.
struct Layout {
    SerialSettings serial;
    std::uint64_t number;
    std::vector<SerialCell> cells;
};

TEST(SerialNumber, EachLayoutGivesItsCells)
{
    using enum SerialPlace;
    using enum SerialFormat;
    // A binary ID word carries 7 bits: 1000 is 7 * 128 + 0x68, hence the last two cells. In
    // program memory each byte sits under 0x34, and an odd count of BCD digits is padded in front,
    // so 12345 becomes 01 23 45. EEPROM address 16 and 0x2110 name the same cell.
    const Layout layouts[] = {
        {settings(ids, 0, binary, {}), 1000, {{0x2000, 0}, {0x2001, 0}, {0x2002, 7}, {0x2003, 0x68}}},
        {settings(ids, 0, bcd, {}), 12345678, {{0x2000, 0x12}, {0x2001, 0x34}, {0x2002, 0x56}, {0x2003, 0x78}}},
        {settings(ids, 0, ascii, {}), 42, {{0x2000, '0'}, {0x2001, '0'}, {0x2002, '4'}, {0x2003, '2'}}},
        {settings(retlw, 0x7F0, binary, {}),
         0x01020304,
         {{0x7F0, 0x3401}, {0x7F1, 0x3402}, {0x7F2, 0x3403}, {0x7F3, 0x3404}}},
        {settings(retlw, 0x100, bcd, 5), 12345, {{0x100, 0x3401}, {0x101, 0x3423}, {0x102, 0x3445}}},
        {settings(retlw, 0x100, ascii, 6),
         42,
         {{0x100, 0x3430}, {0x101, 0x3430}, {0x102, 0x3430}, {0x103, 0x3430}, {0x104, 0x3434}, {0x105, 0x3432}}},
        {settings(eeprom, 0x2110, ascii, {}), 123, {{0x2110, '1'}, {0x2111, '2'}, {0x2112, '3'}}},
        {settings(eeprom, 16, binary, 2), 0xABCD, {{0x2110, 0xAB}, {0x2111, 0xCD}}},
    };
    for (const Layout& l : layouts) {
        host::Result<std::vector<SerialCell>> cells = serial_cells(l.serial, chip("16f628a"), l.number);
        ASSERT_TRUE(cells) << l.number << ": " << cells.error().message;
        EXPECT_EQ(*cells, l.cells) << l.number;
    }
}

TEST(SerialNumber, ANumberThatDoesNotFitIsRefused)
{
    using enum SerialPlace;
    using enum SerialFormat;
    // Each number is the first one too large: four ID words hold 28 bits, 8 BCD digits or 4
    // characters. Three BCD digits fill two bytes, which have room for a fourth, yet 1000 is
    // refused, so the digit count is the limit.
    const Layout too_large[] = {
        {settings(ids, 0, binary, {}), 1u << 28, {}}, {settings(ids, 0, bcd, {}), 100000000, {}},
        {settings(ids, 0, ascii, {}), 10000, {}},     {settings(retlw, 0, binary, 1), 256, {}},
        {settings(eeprom, 0, bcd, 3), 1000, {}},      {settings(eeprom, 0, ascii, 3), 1000, {}},
    };
    for (const Layout& l : too_large) {
        host::Result<std::vector<SerialCell>> cells = serial_cells(l.serial, chip("16f628a"), l.number);
        ASSERT_FALSE(cells) << l.number;
        EXPECT_EQ(cells.error().status, 2);
        EXPECT_THAT(cells.error().message, HasSubstr("does not fit"));
    }
    // Just inside.
    EXPECT_TRUE(serial_cells(settings(ids, 0, binary, {}), chip("16f628a"), (1u << 28) - 1));
    EXPECT_TRUE(serial_cells(settings(eeprom, 0, bcd, 3), chip("16f628a"), 999));
}

// Digits without a width grow with the number, so a place that took the first
// number may refuse a later one; and a part's calibration word is never taken.
TEST(SerialNumber, CellsPastTheChipOrOnItsCalibrationWordAreRefused)
{
    // Four digits fill 0x7FC to 0x7FF, the last word; 10000 needs a fifth at 0x800.
    SerialSettings grows = settings(SerialPlace::retlw, 0x7FC, SerialFormat::ascii, {});
    EXPECT_TRUE(serial_cells(grows, chip("16f628a"), 9999));
    host::Result<std::vector<SerialCell>> past = serial_cells(grows, chip("16f628a"), 10000);
    ASSERT_FALSE(past);
    EXPECT_THAT(past.error().message, HasSubstr("past the PIC16F628A's program memory, which ends at 0x07FF"));

    // The settings check applies the same limit to `start`, before any number is written.
    grows.start = 9999;
    EXPECT_FALSE(serial_settings_fault(grows, chip("16f628a")));
    grows.start = 10000;
    std::optional<SerialFault> fault = serial_settings_fault(grows, chip("16f628a"));
    ASSERT_TRUE(fault);
    EXPECT_STREQ(fault->key, "serial");

    // Binary without a digit count takes four words, 0x3FC to 0x3FF. The last is the 12F675's
    // calibration word but an ordinary one on the 16F628A.
    SerialSettings on_osccal = settings(SerialPlace::retlw, 0x3FC, SerialFormat::binary, {});
    fault = serial_settings_fault(on_osccal, chip("12f675"));
    ASSERT_TRUE(fault);
    EXPECT_THAT(fault->what, HasSubstr("calibration word at 0x03FF"));
    EXPECT_FALSE(serial_settings_fault(on_osccal, chip("16f628a")));
}

JobImage image_of(std::map<std::uint32_t, ImageCell> cells) { return JobImage{"fw.hex", std::move(cells), ""}; }

TEST(SerialNumber, AnImageThatUsesASerialCellIsRefusedAndItsIdWordsAreReplaced)
{
    const chip_info& c = chip("16f628a");
    // Two binary digits are two bytes, so the number takes 0x7F0 and 0x7F1. An image word of
    // 0x3FFF there counts as unused, and 0x7F2 lies outside.
    std::vector<SerialCell> in_code = *serial_cells(settings(SerialPlace::retlw, 0x7F0, SerialFormat::binary, 2), c, 7);
    EXPECT_EQ(*serial_clash_note(in_code, image_of({{0x7F0, {0x3FFF, 2}}, {0x7F2, {0x2800, 3}}}), c), "");
    host::Result<std::string> clash = serial_clash_note(in_code, image_of({{0x7F1, {0x2800, 3}}}), c);
    ASSERT_FALSE(clash);
    EXPECT_EQ(clash.error().status, 2);
    EXPECT_THAT(clash.error().message, HasSubstr("fw.hex line 3: program word 0x07F1 holds 0x2800"));

    std::vector<SerialCell> in_data = *serial_cells(settings(SerialPlace::eeprom, 0, SerialFormat::binary, 1), c, 7);
    // In data EEPROM 0xFF is the unused value; 0x00 is content and clashes.
    EXPECT_TRUE(serial_clash_note(in_data, image_of({{0x2100, {0xFF, 9}}}), c));
    clash = serial_clash_note(in_data, image_of({{0x2100, {0x00, 9}}}), c);
    ASSERT_FALSE(clash);
    EXPECT_THAT(clash.error().message, HasSubstr("fw.hex line 9: data EEPROM byte 0 (0x2100) holds 0x00"));

    std::vector<SerialCell> in_ids = *serial_cells(settings(SerialPlace::ids, 0, SerialFormat::binary, {}), c, 7);
    EXPECT_EQ(*serial_clash_note(in_ids, image_of({{0x2000, {0x1, 5}}, {0x2001, {0x2, 5}}}), c),
              "fw.hex: the image's ID words (0x0001 0x0002) are replaced by each chip's serial number");
}

}  // namespace
