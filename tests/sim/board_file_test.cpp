#include "sim/board_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/board_host.h"
#include "support/scratch_dir.h"

namespace {

using sim::BoardConfig;
using sim::ChipKind;
using sim::Wire;
using support::ScratchDir;

host::Result<BoardConfig> try_read(const ScratchDir& dir, const std::string& text,
                                   sim::HostSetup host = support::parallel_host())
{
    dir.write("boards/b1", text);
    return sim::read_board_file(dir.file("boards/b1"), host);
}

BoardConfig read(const ScratchDir& dir, const std::string& text, sim::HostSetup host = support::parallel_host())
{
    return *try_read(dir, text, host);
}

// Refused with status 1 and a message that `pattern` finds, as the run's end would say it.
testing::AssertionResult refused(const host::Result<BoardConfig>& read, const std::string& pattern)
{
    if (read)
        return testing::AssertionFailure() << "the board file was taken";
    const host::Failure& f = read.error();
    if (f.status != 1 || !testing::Value(f.message, testing::ContainsRegex(pattern)))
        return testing::AssertionFailure() << "status " << f.status << ": " << f.message;
    return testing::AssertionSuccess();
}

TEST(BoardFile, DefaultsComeFromLpCfg)
{
    ScratchDir dir;
    BoardConfig c = read(dir, "# nothing but a comment\r\n");
    EXPECT_EQ(c.chip, ChipKind::pic);
    EXPECT_EQ(c.pic, sim::PicVariant::pic16f84);
    EXPECT_EQ(c.image, "");
    EXPECT_EQ(c.wiring.power, (Wire{Wire::Kind::pin, 0}));
    EXPECT_EQ(c.wiring.data_f, (Wire{Wire::Kind::pin, 0x4F}));
    EXPECT_EQ(c.eeprom_power, sim::EepromPower::line);
    EXPECT_FALSE(c.protect);
    EXPECT_EQ(c.erase_data, sim::EraseData::unprotecting);
    EXPECT_EQ(c.cut_cycle, sim::CutCycle::unchanged);
    EXPECT_EQ(c.protected_read, sim::ProtectedRead::zeros);
    EXPECT_FALSE(c.ignore_command_top_bits);
    EXPECT_EQ(c.data_address_mask, 0);  // the low bits that span the part's data EEPROM
    EXPECT_EQ(c.revision, 0);
    EXPECT_EQ(c.osccal, 0x343C);
    EXPECT_EQ(c.bandgap, 1u);
    EXPECT_EQ(c.i2c_speed, sim::I2cSpeed::khz400);
    EXPECT_FALSE(c.a2_ignored);
    EXPECT_FALSE(c.write_protect);
    EXPECT_EQ(c.cache_window, sim::CacheWindow::aligned_block);
    EXPECT_EQ(c.read_block_bits, sim::ReadBlockBits::counter);
    EXPECT_EQ(c.security_select, sim::SecuritySelect::nack);

    sim::HostSetup br875 = support::parallel_host();
    br875.no_power_C4C8 = true;
    EXPECT_EQ(read(dir, "", br875).eeprom_power, sim::EepromPower::always);
}

TEST(BoardFile, EveryKey)
{
    ScratchDir dir;
    BoardConfig c = read(dir,
                         "chip = 24c65\n"
                         "image: chip.img   # kept beside the board file\n"
                         "trace = /tmp/x.vcd\n"
                         "power = !c0\n"
                         "mclr none\n"
                         "data_f = 0\n"
                         "clock_f = none\n"
                         "program_time_us = 20000\r\n"
                         "write_time_us = 10000\n"
                         "protect = 1\n"
                         "eeprom_power = always\n"
                         "worn = 0x10, 0x2007:1\n"
                         "data_upper_bits = 0x2A\n"
                         "erase_data = always\n"
                         "data_time_us = 20000\n"
                         "vpp_rise_us = 8\n"
                         "cut_cycle = erased\n"
                         "protected_read = scrambled\n"
                         "command_top_bits = ignored\n"
                         "data_address_bits = all\n"
                         "i2c_khz = 100\n"
                         "a2 = ignored\n"
                         "wp = high\n"
                         "cache_window = from_start\n"
                         "read_block = control_byte\n"
                         "security = ignored\n"
                         "ftdi_silent_after = 300\n");
    EXPECT_EQ(c.chip, ChipKind::c24c65);
    EXPECT_EQ(c.image, dir.file("boards/chip.img"));
    EXPECT_EQ(c.trace, "/tmp/x.vcd");
    EXPECT_EQ(c.wiring.power, (Wire{Wire::Kind::pin, 0x50}));
    EXPECT_EQ(c.wiring.mclr, (Wire{Wire::Kind::open, -1}));
    EXPECT_EQ(c.wiring.data_f, (Wire{Wire::Kind::low, 0x4F}));  // read through the same bit
    EXPECT_EQ(c.wiring.clock_f, (Wire{Wire::Kind::open, 14}));
    EXPECT_EQ(c.program_time_us, 20000u);
    EXPECT_EQ(c.write_time_us, 10000u);
    EXPECT_EQ(c.ftdi_silent_after, 300u);
    EXPECT_TRUE(c.protect);
    EXPECT_EQ(c.eeprom_power, sim::EepromPower::always);
    EXPECT_EQ(c.worn, (std::vector<sim::WornCell>{{0x10, 0}, {0x2007, 1}}));
    EXPECT_EQ(c.data_upper_bits, 0x2A);
    EXPECT_EQ(c.erase_data, sim::EraseData::always);
    EXPECT_EQ(c.data_time_us, 20000u);
    EXPECT_EQ(c.vpp_rise_us, 8u);
    EXPECT_EQ(c.cut_cycle, sim::CutCycle::erased);
    EXPECT_EQ(c.protected_read, sim::ProtectedRead::scrambled);
    EXPECT_TRUE(c.ignore_command_top_bits);
    EXPECT_EQ(c.data_address_mask, 0x3FFF);
    EXPECT_EQ(c.i2c_speed, sim::I2cSpeed::khz100);
    EXPECT_TRUE(c.a2_ignored);
    EXPECT_TRUE(c.write_protect);
    EXPECT_EQ(c.cache_window, sim::CacheWindow::from_start);
    EXPECT_EQ(c.read_block_bits, sim::ReadBlockBits::control_byte);
    EXPECT_EQ(c.security_select, sim::SecuritySelect::ignore_bit);
}

// Every PIC by its name; the calibration and revision of the parts that have them.
TEST(BoardFile, PicPartsAndTheirFactorySettings)
{
    ScratchDir dir;
    for (const sim::PicVariantInfo& v : sim::pic_variants) {
        BoardConfig named = read(dir, std::string("chip = ") + v.name + "\n");
        EXPECT_EQ(named.chip, ChipKind::pic) << v.name;
        EXPECT_EQ(named.pic, v.variant) << v.name;
    }
    BoardConfig c = read(dir, "osccal = 0x3430\nbandgap = 0\nrevision = 0x1F\nchip = 16f676\n");
    EXPECT_EQ(c.osccal, 0x3430);
    EXPECT_EQ(c.bandgap, 0u);
    EXPECT_EQ(c.revision, 0x1F);
    EXPECT_EQ(read(dir, "chip = 16f84a\nrevision = 2\n").revision, 2);
    EXPECT_EQ(read(dir, "chip = 16f887\n").calibration, 0x2278);
    EXPECT_EQ(read(dir, "calibration = 0x21FF\nchip = 16f882\n").calibration, 0x21FF);
    EXPECT_EQ(read(dir, "chip = 16f877a\nrevision = 15\n").revision, 15);
    EXPECT_EQ(read(dir, "chip = 16f648a\ndata_address_bits = low\n").data_address_mask, 0);
}

// A gpio line in a board file is the bit lp_cfg gave it; the board cannot wire
// a line the host never requests.
TEST(BoardFile, GpioLinesAreTheBitsLpCfgGaveThem)
{
    ScratchDir dir;
    sim::HostSetup host{.power = -1,
                        .mclr = -1,
                        .clock = 41,
                        .data = 40,
                        .clock_f = -1,
                        .data_f = 40,
                        .no_power_C4C8 = false,
                        .gpio_lines = {22, 27}};
    BoardConfig c = read(dir, "data = !gpio27\ndata_f = gpio22\n", host);
    EXPECT_EQ(c.wiring.data, (Wire{Wire::Kind::pin, 0x40 | 41}));
    EXPECT_EQ(c.wiring.data_f, (Wire{Wire::Kind::pin, 40}));
    EXPECT_TRUE(refused(try_read(dir, "clock = gpio5\n", host),
                        "line 1: bad value \"gpio5\" for clock \\(gpio5 is none of the gpio lines lp_cfg names\\)"));
}

TEST(BoardFile, UnknownKeysAndBadValuesNameFileLineAndKey)
{
    struct Row {
        const char* text;
        const char* message;
    };
    // clang-format off
    const Row rows[] = {
        {"chip = 16f84\nchips = 16f84\n", "line 2: unknown key \"chips\""},
        // Blank lines count; a last line without its newline is read all the same.
        {"\n\n# a comment\n\nchips = 16f84", "line 5: unknown key \"chips\""},
        {"chip = 16f84\r\n\r\nprotect = 2", "line 3: bad value \"2\" for protect"},
        {"chip = pic\n", "line 1: bad value \"pic\" for chip \\(none, 16c84"},
        {"power = 1\n", "line 1: bad value \"1\" for power \\(a pin such as d0"},
        {"data_f = busy x\n", "line 1: bad value \"busy x\" for data_f"},
        {"program_time_us = 10ms\n", "line 1: bad value \"10ms\" for program_time_us \\(microseconds"},
        {"protect = yes\n", "line 1: bad value \"yes\" for protect \\(0 or 1\\)"},
        {"eeprom_power = maybe\n", "line 1: bad value \"maybe\" for eeprom_power"},
        {"image =\n", "line 1: bad value \"\" for image"},
        {"worn = 0x10000\n", "line 1: bad value \"0x10000\" for worn"},
        {"worn = 5:0\n", "line 1: bad value \"5:0\" for worn"},
        {"data_upper_bits = 64\n", "line 1: bad value \"64\" for data_upper_bits \\(0 to 63\\)"},
        {"data_time_us = -1\n", "line 1: bad value \"-1\" for data_time_us \\(microseconds"},
        {"vpp_rise_us = 8us\n", "line 1: bad value \"8us\" for vpp_rise_us \\(microseconds"},
        {"cut_cycle = half\n", "line 1: bad value \"half\" for cut_cycle \\(unchanged or erased\\)"},
        {"protected_read = 0\n", "line 1: bad value \"0\" for protected_read \\(zeros or scrambled\\)"},
        {"command_top_bits = 1\n", "line 1: bad value \"1\" for command_top_bits \\(decoded or ignored\\)"},
        {"data_address_bits = 0x3F\n", "line 1: bad value \"0x3F\" for data_address_bits \\(low or low6 or all\\)"},
        {"chip = 16f628a\nrevision = 32\n", "line 2: bad value \"32\" for revision \\(0 to 31\\)"},
        {"chip = 12f675\nosccal = 0x3500\n", "line 2: bad value \"0x3500\" for osccal \\(a RETLW, 0x3400 to 0x34FF\\)"},
        {"chip = 12f675\nosccal = 0x33FF\n", "line 2: bad value \"0x33FF\" for osccal"},
        {"chip = 12f675\nbandgap = 4\n", "line 2: bad value \"4\" for bandgap \\(0 to 3\\)"},
        // Settings the part in the socket lacks, whichever line names the part.
        {"chip = 16f628a\nosccal = 0x3430\n", "line 2: osccal: the 16f628a has no factory calibration"},
        {"bandgap = 2\nchip = 16f84a\n", "line 1: bandgap: the 16f84a has no factory calibration"},
        {"revision = 3\n", "line 1: revision: the 16f84 has no device ID"},
        {"revision = 3\nchip = 16f83\n", "line 1: revision: the 16f83 has no device ID"},
        {"chip = 16f877a\nrevision = 16\n", "line 2: revision: the 16f877a's device ID has 4 revision bits"},
        {"chip = 16f886\ncalibration = 0x3FFF\n",
         "line 2: bad value \"0x3FFF\" for calibration \\(a 14-bit word, 0x0000 to 0x3FFE \\(0x3FFF is an erased"},
        {"chip = 16f886\ncalibration = 0x4000\n", "line 2: bad value \"0x4000\" for calibration"},
        {"calibration = 0x2278\nchip = 16f88\n",
         "line 1: calibration: the 16f88 has no calibration word at 0x2009 \\(16f882, .* have\\): remove the line"},
        {"calibration = 0x2278\n", "line 1: calibration: the 16f84 has no calibration word"},
        {"erase_data = never\n", "line 1: bad value \"never\" for erase_data \\(unprotecting or always\\)"},
        {"i2c_khz = 1000\n", "line 1: bad value \"1000\" for i2c_khz \\(100 or 400\\)"},
        {"wp = 1\n", "line 1: bad value \"1\" for wp \\(low or high\\)"},
        {"cache_window = aligned_block\n", "line 1: bad value \"aligned_block\" for cache_window \\(aligned or from_start\\)"},
        // Found by fuzzing: numbers past what their type holds were taken as its largest.
        {"program_time_us = 99999999999999999999\n",
         "line 1: bad value \"99999999999999999999\" for program_time_us \\(microseconds, a whole number up to "
         "10000000\\)"},
        {"write_time_us = 10000001\n", "line 1: bad value \"10000001\" for write_time_us"},
        {"worn = 0x10:99999999999999999999\n", "line 1: bad value \"0x10:99999999999999999999\" for worn"},
        {"ftdi_silent_after = -1\n", "line 1: bad value \"-1\" for ftdi_silent_after \\(a number of bytes"},
    };
    // clang-format on
    for (const Row& r : rows) {
        ScratchDir dir;
        EXPECT_TRUE(refused(try_read(dir, r.text), std::string("board file .*boards/b1 ") + r.message)) << r.text;
    }
}

// Images beside the board file, as `image`; a part where the chip put in is another.
TEST(BoardFile, ChipChanges)
{
    ScratchDir dir;
    BoardConfig c = read(dir, "chip_changes = 2000:-  2500:chip2.img\t5000:/tmp/c3.img:16f628a\n");
    EXPECT_EQ(c.chip_changes, (std::vector<sim::ChipChange>{{2000, "", std::nullopt},
                                                            {2500, dir.file("boards/chip2.img"), std::nullopt},
                                                            {5000, "/tmp/c3.img", sim::PicVariant::pic16f628a}}));
}

TEST(BoardFile, ChipChangesMistakes)
{
    struct Row {
        const char* text;
        const char* message;
    };
    // clang-format off
    const Row rows[] = {
        {"chip_changes = 2000:- 2000:b.img\n",
         "line 1: chip_changes: \"2000:b.img\": 2000 ms is not after the change before it \\(2000 ms\\)"},
        {"chip_changes = 0:b.img\n", "line 1: chip_changes: \"0:b.img\": 0 ms is not after the start"},
        {"chip_changes = 100:b.img:24c16\n", "line 1: chip_changes: \"100:b.img:24c16\": \"24c16\" is no PIC part; .*: 16c84, "},
        {"chip_changes =\n", "line 1: chip_changes: no change"},
        {"chip_changes = 100 200:b.img\n", "line 1: chip_changes: \"100\": a change is TIME_MS:IMAGE, "},
        {"chip_changes = 0x10:b.img\n", "line 1: chip_changes: \"0x10:b.img\": .* whole number of milliseconds"},
        {"chip_changes = 86400001:b.img\n", "line 1: chip_changes: \"86400001:b.img\": .* up to 86400000"},
        {"chip_changes = 100:-:16f84\n", "line 1: chip_changes: \"100:-:16f84\": a change is"},
        {"chip = 24c16\nchip_changes = 100:b.img\n",
         "line 2: chip_changes: the board's chip is 24c16, no PIC: only a PIC socket changes chips"},
        {"chip_changes = 100:-\nchip = none\n", "line 1: chip_changes: the board's chip is none, no PIC"},
    };
    // clang-format on
    for (const Row& r : rows) {
        ScratchDir dir;
        EXPECT_TRUE(refused(try_read(dir, r.text), std::string("board file .*boards/b1 ") + r.message)) << r.text;
    }
}

// The UART's input comes from a file beside the board file, byte for byte.
TEST(BoardFile, SerialInputOfASerialPortBoard)
{
    ScratchDir dir;
    dir.write("boards/rx.bin", std::string("A\0\r\n", 4));
    BoardConfig c = read(dir, "serial_in = rx.bin\n", support::serial_host());
    EXPECT_TRUE(c.serial_port);
    EXPECT_EQ(c.serial_in, (std::vector<std::uint8_t>{'A', 0, '\r', '\n'}));
    EXPECT_FALSE(read(dir, "").serial_port) << "a parallel-port board has no UART";
}

TEST(BoardFile, SerialInputThatCannotBeUsed)
{
    ScratchDir dir;
    dir.write("boards/rx.bin", "A");
    EXPECT_TRUE(
        refused(try_read(dir, "serial_in = rx.bin\n"),
                "board file .*boards/b1 line 1: serial_in needs a serial-port board: lp_cfg's pins on TxD, DTR, "
                "RTS and CTS"));
    EXPECT_TRUE(refused(try_read(dir, "chip = none\nserial_in = none.bin\n", support::serial_host()),
                        "board file .*boards/b1 line 2: cannot read the serial input .*boards/none.bin: No such file"));
    // Found by fuzzing: a folder aborted the program, an endless file ran it out of memory.
    EXPECT_TRUE(refused(try_read(dir, "serial_in = .\n", support::serial_host()),
                        "board file .*boards/b1 line 1: cannot read the serial input .*boards/.: Is a directory"));
    EXPECT_TRUE(refused(try_read(dir, "serial_in = /dev/zero\n", support::serial_host()),
                        "board file .*boards/b1 line 1: the serial input /dev/zero is larger than 16 MiB"));
}

TEST(BoardFile, MissingFile)
{
    EXPECT_TRUE(
        refused(sim::read_board_file("/nonexistent/board", {}), "cannot read the board file /nonexistent/board"));
}

}  // namespace
