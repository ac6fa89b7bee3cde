// cobrin and lorrix with a 24Cxx in the simulated board, as a user runs them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/hex_record.h"
#include "tests/support/parallel_board.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using testing_support::hex_record;
using testing_support::RunResult;
using testing_support::ScratchDir;

const std::string& lp_cfg = testing_support::parallel_lp_cfg;

// Bytes that exercise the wire: every value, half of them with bit 7 clear.
std::string pattern(unsigned size)
{
    std::string bytes;
    for (unsigned i = 0; i < size; ++i)
        bytes += static_cast<char>((i * 151 + (i >> 8) * 7) & 0xFF);
    return bytes;
}

std::string hex_of(const std::string& bytes, unsigned per_record = 16)
{
    std::string out;
    char text[4];
    for (unsigned a = 0; a < bytes.size(); a += per_record) {
        std::string data;
        unsigned n = std::min<unsigned>(per_record, static_cast<unsigned>(bytes.size()) - a);
        for (unsigned i = a; i < a + n; ++i) {
            std::snprintf(text, sizeof text, "%02X", static_cast<unsigned char>(bytes[i]));
            data += text;
        }
        out += hex_record(n, a, 0, data);
    }
    return out + ":00000001FF\n";
}

class EepromRun : public testing::Test {
protected:
    void board(const std::string& chip, const std::string& extra = "")
    {
        dir.write("lp_cfg", lp_cfg);
        dir.write("board", "chip = " + chip + "\nimage = ee.img\n" + extra);
    }
    RunResult run(const char* exe, const char* name, std::vector<std::string> args)
    {
        return testing_support::run_program({exe, name, std::move(args), dir.path(), ""});
    }
    RunResult cobrin(std::vector<std::string> args) { return run(COBRIN_EXE, "cobrin", std::move(args)); }
    RunResult lorrix(std::vector<std::string> args) { return run(LORRIX_EXE, "lorrix", std::move(args)); }
    std::string image()
    {
        std::ifstream in(dir.file("ee.img"), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    ScratchDir dir;
};

// A whole image in, read back by lorrix -d, for every chip and write-cycle time.
TEST_F(EepromRun, LoadThenDumpGivesTheSameBytes)
{
    struct Row {
        const char* chip;
        unsigned size;
        const char* extra;
        std::vector<std::string> options;
    };
    const Row rows[] = {
        {"24c16", 2048, "", {"-x"}},
        {"24c16", 2048, "", {"-a", "-x"}},
        {"24c08", 1024, "", {"-x"}},
        {"24c65", 8192, "", {"-a", "-x"}},
        {"24c16", 2048, "write_time_us = 5000\n", {"-x"}},
        {"24c16", 2048, "write_time_us = 10000\n", {"-a", "-x"}},
    };
    for (const Row& r : rows) {
        board(r.chip, r.extra);
        std::remove(dir.file("ee.img").c_str());
        std::string bytes = pattern(r.size);
        dir.write("image.hex", hex_of(bytes));
        ASSERT_EQ(cobrin({"-Z", "0"}).status, 0);  // the chip starts full of zeros, not erased
        std::vector<std::string> args = r.options;
        args.push_back("image.hex");
        RunResult loaded = cobrin(args);
        EXPECT_EQ(loaded.status, 0) << r.chip << " " << r.extra << loaded.err;
        EXPECT_NE(loaded.err.find("Read 0 cells, programmed " + std::to_string(r.size) + "\n"), std::string::npos)
            << loaded.err;
        EXPECT_EQ(image(), bytes) << r.chip << " " << r.extra;
        RunResult dumped = lorrix({"-d"});
        EXPECT_EQ(dumped.out, hex_of(bytes)) << r.chip;
        EXPECT_EQ(dumped.status, 0);
    }
}

TEST_F(EepromRun, FillsAndPattern)
{
    board("24c16");
    ASSERT_EQ(cobrin({"-Z55"}).status, 0);
    EXPECT_EQ(image(), std::string(2048, static_cast<char>(55)));
    ASSERT_EQ(cobrin({"-z"}).status, 0);
    EXPECT_EQ(image(), std::string(2048, '\0'));
    RunResult r = cobrin({"-Z", "0x100"});
    EXPECT_EQ(r.err, "\ndetected eeprom 24c16 \nusing 24c16 (3) chip\nRead 0 cells, programmed 2048\n");
    EXPECT_EQ(image().substr(0x120, 16), std::string("\x01\x20\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f", 16));
}

// Bytes past the chip are refused with the file untouched; records after the
// end record are not read.
TEST_F(EepromRun, RecordsPastTheChipAreRefusedAndAfterTheEndUnread)
{
    board("24c16");
    std::string data16 = "000102030405060708090A0B0C0D0E0F";
    dir.write("f.hex", hex_record(16, 0, 0, data16) + hex_record(16, 0x7F8, 0, data16) + ":00000001FF\n");
    RunResult r = cobrin({"-x", "f.hex"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cobrin: f.hex line 2: bytes up to 2055, but the 24c16 takes 2048; nothing was programmed\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(image(), std::string(2048, '\xFF'));

    dir.write("f.hex", hex_record(16, 0x7F0, 0, data16) + ":00000001FF\n" + hex_record(16, 0, 0, data16));
    r = cobrin({"-x", "f.hex"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(image().substr(0, 16), std::string(16, '\xFF')) << "records after the end record are not read";
    EXPECT_EQ(image().substr(0x7F0, 2), std::string("\x00\x01", 2));
}

// An INHX32 file opens with an extended address record: its two data bytes are
// an address, not data for bytes 0 and 1.
TEST_F(EepromRun, Inhx32FileWritesOnlyItsDataRecords)
{
    board("24c16");
    dir.write("f.hex", ":020000040000FA\n" + hex_record(2, 0x10, 0, "5AA5") + ":00000001FF\n");
    RunResult r = cobrin({"-x", "f.hex"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(image().substr(0, 2), std::string("\xFF\xFF", 2));
    EXPECT_EQ(image().substr(0x10, 2), std::string("\x5A\xA5", 2));
}

TEST_F(EepromRun, LongRecordsAndUnalignedOnes)
{
    board("24c16");
    std::string bytes = pattern(255);
    std::string data;
    char text[4];
    for (char c : bytes) {
        std::snprintf(text, sizeof text, "%02X", static_cast<unsigned char>(c));
        data += text;
    }
    dir.write("f.hex", hex_record(255, 0x105, 0, data) + ":00000001FF\n");
    RunResult r = cobrin({"-a", "-x", "f.hex"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(image().substr(0x105, 255), bytes);
}

TEST_F(EepromRun, BadFileWritesNothing)
{
    board("24c16");
    dir.write("f.hex", hex_record(16, 0, 0, "000102030405060708090A0B0C0D0E0F") + ":0400100001020304E0\n:00000001FF\n");
    RunResult r = cobrin({"-x", "f.hex"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cobrin: f.hex line 2: checksum E0 does not match the record (E2 expected); nothing was programmed\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(image(), std::string(2048, '\xFF'));
}

TEST_F(EepromRun, AByteThatDoesNotTakeFailsTheRun)
{
    board("24c16", "worn = 0x25\n");
    dir.write("f.hex", hex_of(std::string(64, '\0')));
    RunResult r = cobrin({"-a", "-x", "f.hex"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("ERR:  0020 00 00 00 00 00 ff"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Read 0 cells, programmed 64\nFailed 1 pages: they do not hold what was asked\n"),
              std::string::npos)
        << r.err;
}

// What a PIC has and a 24Cxx has not.
TEST_F(EepromRun, PicOptionsAreRefused)
{
    struct Row {
        std::vector<std::string> args;
        const char* message;
    };
    const Row rows[] = {
        {{"-y", "f.hex"}, "No intel hex-16 format for eeprom :(, only Intel hex8 :)"},
        {{"-p", "missing.pic"}, "No pictools format for eeprom :(, only Intel hex :)"},
        {{"-i", "1,2,3,4"}, "No program id in eeprom"},
        {{"-c", "0x3FF1"}, "No fuses in eeprom"},
        {{"-C", "x"}, "No fuses in eeprom"},
    };
    board("24c16");
    dir.write("f.hex", ":00000001FF\n");
    for (const Row& r : rows) {
        RunResult run = cobrin(r.args);
        EXPECT_EQ(run.status, 1) << r.message;
        EXPECT_EQ(run.err.substr(0, run.err.find("Usage:")),
                  std::string("\ndetected eeprom 24c16 \nusing 24c16 (3) chip\ncobrin: ") + r.message + "\n");
    }
}

}  // namespace
