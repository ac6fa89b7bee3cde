// On an FTDI chip the bytes written and not read back never outnumber what the
// chip's smaller buffer holds, over a whole 16F84 written and verified, and over
// a long 24Cxx read; the chip records the most it ever held.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "cobrin/loaders.h"
#include "device/i2c_master.h"
#include "port/ftdi_backend.h"
#include "sim/fake_ft232r.h"
#include "support/board_wirings.h"
#include "support/hex_record.h"
#include "tests/device/device_fixture.h"

namespace {

// Every program word, the data EEPROM and the configuration word, none erased.
std::string whole_16f84()
{
    std::string hex;
    char word[8];
    for (unsigned a = 0; a < 1024 + 64; a += 8) {
        std::string data;
        for (unsigned i = 0; i < 8; ++i) {
            std::snprintf(word, sizeof word, "%04X", a < 1024 ? (a + i) * 7 & 0x3FFF : (a + i) & 0xFF);
            data += word;
        }
        hex += support::hex_record(8, a < 1024 ? a : 0x2100 + a - 1024, 0, data);
    }
    return hex + support::hex_record(1, 0x2007, 0, "3FF1") + ":00000001FF\n";
}

class FtdiInFlight : public device_test::DeviceTest {
protected:
    const sim::FakeFt232r& chip()
    {
        return dynamic_cast<sim::FakeFt232r&>(dynamic_cast<host::FtdiBackend&>(prog.lines.backend()).calls());
    }
};

TEST_F(FtdiInFlight, AWhole16F84StaysWithinTheSmallerBuffer)
{
    configure("chip = 16f84\nimage = chip.img\n", support::ftdi_lp_cfg + "loop = 0\n");
    dir.write("image.hex", whole_16f84());
    support::CapturedStream err(stderr);
    ASSERT_TRUE(programInit(prog).has_value());
    std::FILE* f = std::fopen(dir.file("image.hex").c_str(), "r");
    host::Result<int> left = programIntel(prog, f, format_hex16, "image.hex");
    std::fclose(f);
    ASSERT_TRUE(left.has_value()) << left.error().message;
    EXPECT_EQ(*left, 0) << err.text();
    EXPECT_EQ(chip().most_unread(), host::in_flight_room) << "the room is used, and never passed";
}

TEST_F(FtdiInFlight, ALong24CxxReadStaysWithinTheSmallerBuffer)
{
    open_port("chip = 24c65\n", support::ftdi_lp_cfg + "loop = 0\n");
    prog.chiptype = static_cast<std::int16_t>(chip_row(2465));
    power_and_reset(prog);
    i2c_stop(prog);
    std::vector<std::uint8_t> got(4096);
    i2c_seqread(prog, 0, got.data(), static_cast<int>(got.size()));
    EXPECT_EQ(got, std::vector<std::uint8_t>(got.size(), 0xFF));
    EXPECT_EQ(chip().most_unread(), host::in_flight_room);
}

}  // namespace
