// A chip's patched image handed to cobrin's loader as the line's runner hands
// it: hex16 text through fmemopen, onto a simulated PIC.
#include <gtest/gtest.h>

#include <cstdio>

#include "cobrin/loaders.h"
#include "device/pic_driver.h"
#include "pickline/patched_image.h"
#include "sim/pic14.h"
#include "support/hex_record.h"
#include "tests/device/device_fixture.h"

namespace {

class PatchedImageOnABoard : public device_test::DeviceTest {};

TEST_F(PatchedImageOnABoard, CobrinsLoaderProgramsTheSerialCellsWithTheImage)
{
    configure("chip = 16f84a\n");
    prog.chiptype = static_cast<std::int16_t>(*chip_row_named("16f84a"));
    const chip_info& row = chips[prog.chiptype];
    std::string hex8 = support::hex_record(4, 0, 0, "00308600") + support::hex_record(2, 0x4200, 0, "5A00") +
                       support::hex_record(0, 0, 1, "");
    support::ScratchDir files;
    JobImage image = *read_job_image(files.write("fw.hex", hex8), ImageFormat::hex8, row);

    SerialSettings serial;
    serial.place = SerialPlace::retlw;
    serial.address = 0x3FE;
    serial.digits = 2;
    std::vector<SerialCell> cells = *serial_cells(serial, row, 0x1234);
    serial.place = SerialPlace::ids;
    serial.digits.reset();
    std::vector<SerialCell> ids = *serial_cells(serial, row, 0x1234);
    cells.insert(cells.end(), ids.begin(), ids.end());
    std::string text = patched_hex16(image, row, cells, 0x3FF1);

    support::CapturedStream err(stderr);
    ASSERT_TRUE(programInit(prog).has_value());
    std::FILE* f = fmemopen(text.data(), text.size(), "r");
    ASSERT_NE(f, nullptr);
    host::Result<int> left = programIntel(prog, f, format_hex16, "fw.hex");
    std::fclose(f);
    ASSERT_TRUE(left.has_value()) << left.error().message << "\n" << text;
    EXPECT_EQ(*left, 0) << err.text();

    const auto& pic = *dynamic_cast<sim::Pic14*>(sim::active_board(prog.lines.backend())->chip());
    EXPECT_EQ(pic.stored_word(0), 0x3000);
    EXPECT_EQ(pic.stored_word(1), 0x0086);
    EXPECT_EQ(pic.stored_word(0x3FE), 0x3412);
    EXPECT_EQ(pic.stored_word(0x3FF), 0x3434);
    EXPECT_EQ(pic.stored_word(0x2000), 0x0000);
    EXPECT_EQ(pic.stored_word(0x2002), 0x0024);  // 0x1234 >> 7 & 0x7F
    EXPECT_EQ(pic.stored_word(0x2003), 0x0034);
    EXPECT_EQ(pic.stored_word(0x2007), 0x3FF1);
    EXPECT_EQ(pic.data_byte(0), 0x5A);
}

}  // namespace
