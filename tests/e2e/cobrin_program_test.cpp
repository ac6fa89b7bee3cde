// cobrin programming a simulated PIC from files and options, as a user runs it.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/board_wirings.h"
#include "support/hex_record.h"
#include "support/pic_image.h"
#include "support/pic_setting_lines.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

// Rows of the table below leave their trailing fields at their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using support::hex_record;
using support::PicImageFile;
using support::RunResult;
using support::ScratchDir;

const std::string end_record = ":00000001FF\n";

struct Case {
    const char* name;
    std::vector<std::string> args;  // "f" names the input file
    std::string file;
    std::vector<std::pair<unsigned, unsigned>> cells;  // address, value afterwards
    std::vector<std::string> messages;                 // parts of standard error, in order
    int status = 0;
    std::string board_extra = "";
    bool untouched = false;  // the chip must still be erased
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Every case runs on each board of pic_setting_lines, through each wiring, with
// the same result.
class CobrinProgram
    : public testing::TestWithParam<std::tuple<Case, std::string, support::BoardWiring>> {};

TEST_P(CobrinProgram, Programs)
{
    const auto& [c, setting, wiring] = GetParam();
    ScratchDir dir;
    dir.write("lp_cfg", wiring.lp_cfg);
    dir.write("board", "chip = 16f84\nimage = chip.img\n" + c.board_extra + setting);
    dir.write("f", c.file);
    RunResult r = support::run_program({COBRIN_EXE, "cobrin", c.args, dir.path(), ""});
    EXPECT_EQ(r.status, c.status) << r.err;
    std::size_t at = 0;
    for (const std::string& m : c.messages) {
        std::size_t found = r.err.find(m, at);
        EXPECT_NE(found, std::string::npos) << "missing: " << m << "\nin:\n" << r.err;
        if (found != std::string::npos)
            at = found + m.size();
    }
    PicImageFile image(dir.file("chip.img"));
    ASSERT_TRUE(image.present());
    for (auto [address, value] : c.cells)
        EXPECT_EQ(image.at(address), value) << std::hex << "at 0x" << address;
    if (c.untouched) {
        EXPECT_TRUE(image.erased());
    }
}

std::string words16(unsigned first, unsigned n)
{
    std::string data;
    char text[8];
    for (unsigned i = 0; i < n; ++i) {
        std::snprintf(text, sizeof text, "%04X", (first + i) & 0x3FFF);
        data += text;
    }
    return data;
}

const std::string refused = "; nothing was programmed\n";

// clang-format off
const Case cases[] = {
    // Intel hex, both layouts.
    {"hex8_words", {"-x", "f"}, ":040000000528FF3F91\n" + end_record, {{0, 0x2805}, {1, 0x3FFF}},
     {"Read 2 cells, programmed 1\n"}},
    {"hex16_words", {"-y", "f"}, ":0200000028053FFF93\n" + end_record, {{0, 0x2805}, {1, 0x3FFF}},
     {"Read 2 cells, programmed 1\n"}},
    {"hex8_everything", {"-x", "f"},
     ":084000000100020003000400AE\n:02400E00F93F78\n:044200001200340074\n" + end_record,
     {{0x2000, 1}, {0x2003, 4}, {0x2007, 0x3FF9}, {0x2100, 0x12}, {0x2101, 0x34}},
     {"ID 0 : have 0x3fff, want 0x0001\n", "Read 6 cells, programmed 7\n"}},
    {"data_of_a_part_that_takes_20_ms", {"-x", "f"}, ":044200001200340074\n" + end_record,
     {{0x2100, 0x12}, {0x2101, 0x34}}, {"Read 2 cells, programmed 2\n"}, 0, "data_time_us = 20000\n"},
    {"record_past_the_end_of_memory", {"-y", "f"}, hex_record(4, 1022, 0, words16(0x100, 4)) + end_record, {},
     {"cobrin: f line 1: program words up to 0x0401, but the chip's program memory ends at 0x03FF (a 2K-word "
      "image needs -T 1664)" + refused},
     2, "", true},
    {"record_between_areas_ignored", {"-y", "f"}, hex_record(1, 0x2001, 0, "0005") + end_record, {},
     {"Read 0 cells, programmed 0\n"}, 0, "", true},
    {"configuration_record_takes_its_first_word", {"-y", "f"}, hex_record(2, 0x2007, 0, "3FF10000") + end_record,
     {{0x2007, 0x3FF1}}},
    {"empty_id_record_cancels_an_earlier_one", {"-y", "f"},
     hex_record(4, 0x2000, 0, words16(1, 4)) + hex_record(0, 0x2000, 0, "") + end_record, {},
     {"Read 0 cells, programmed 0\n"}, 0, "", true},
    {"fuses_option_before_the_file_wins", {"-c", "0x3FF1", "-y", "f"}, hex_record(1, 0x2007, 0, "3FF2") + end_record,
     {{0x2007, 0x3FF1}}, {"programmed 1\n"}},
    {"fuses_option_after_the_file_comes_last", {"-y", "f", "-c", "0x3FF1"},
     hex_record(1, 0x2007, 0, "3FF2") + end_record, {{0x2007, 0x3FF1}}, {"programmed 2\n"}},
    {"nothing_after_the_end_record", {"-y", "f"},
     hex_record(1, 0, 0, "0001") + end_record + hex_record(1, 1, 0, "0002") + ":not a record\n",
     {{0, 1}, {1, 0x3FFF}}},
    {"lines_without_colon_are_skipped", {"-y", "f"}, "; gpasm output\n\n" + hex_record(1, 0, 0, "0007") + end_record,
     {{0, 7}}},

    // The whole file is checked before anything is programmed.
    {"bad_checksum_on_the_last_line", {"-y", "f"}, hex_record(1, 0, 0, "0001") + ":0100010000020C\n" + end_record,
     {}, {"cobrin: f line 2: checksum 0C does not match the record (FC expected)" + refused}, 2, "", true},
    {"too_few_data_digits", {"-x", "f"}, ":0400000005283F\n" + end_record, {},
     {"cobrin: f line 1: the record announces 4 data bytes but holds fewer" + refused}, 2, "", true},
    {"unknown_record_type", {"-x", "f"}, hex_record(0, 0, 7, "") + end_record, {},
     {"cobrin: f line 1: unknown record type 07" + refused}, 2, "", true},
    {"zero_upper_address_is_accepted", {"-x", "f"}, ":020000040000FA\n:040000000528FF3F91\n" + end_record,
     {{0, 0x2805}}},
    {"nonzero_upper_address_is_refused", {"-x", "f"}, ":020000040001F9\n:040000000528FF3F91\n" + end_record, {},
     {"cobrin: f line 1: extended address 0x0001 lies beyond every address of these chips" + refused}, 2, "", true},
    {"start_address_is_ignored", {"-x", "f"}, hex_record(4, 0, 5, "00000000") + ":040000000528FF3F91\n" + end_record,
     {{0, 0x2805}}},
    {"long_records_in_parts", {"-y", "f"}, hex_record(40, 0x10, 0, words16(0x200, 40)) + end_record,
     {{0x10, 0x200}, {0x10 + 31, 0x200 + 31}, {0x10 + 32, 0x200 + 32}, {0x10 + 39, 0x200 + 39}},
     {"Read 40 cells, programmed 40\n"}},
    {"data_past_the_data_eeprom_is_refused", {"-y", "f"}, hex_record(8, 0x2100 + 60, 0, words16(0, 8)) + end_record,
     {}, {"cobrin: f line 1: data EEPROM record reaches byte 67, but the chip has 64" + refused}, 2, "", true},
    // Found by fuzzing: ID words hold 14 bits, as program words do; the file's
    // upper bits are dropped rather than failing the read-back.
    {"id_words_keep_14_bits", {"-y", "f"}, hex_record(2, 0x2000, 0, "83000616") + end_record,
     {{0x2000, 0x0300}, {0x2001, 0x0616}}},
    {"short_id_record_keeps_the_other_words", {"-y", "f"}, hex_record(2, 0x2000, 0, "00050006") + end_record,
     {{0x2000, 5}, {0x2001, 6}, {0x2002, 0x3FFF}},
     {"ID 1 : have 0x3fff, want 0x0006\nID 2 : have 0x3fff, want 0x3fff\n"}},
    {"blank_words_written_as_ffff", {"-y", "f"}, hex_record(2, 0, 0, "FFFFFFFF") + end_record, {{0, 0x3FFF}},
     {"Read 2 cells, programmed 0\n"}},
    {"worn_cell_fails_the_run", {"-y", "f"}, hex_record(3, 0, 0, "000100020003") + end_record,
     {{0, 1}, {1, 0x3FFF}, {2, 3}},
     {"cell 0x0001: wanted 0x0002, reads 0x3fff after 3 attempts",
      "Read 5 cells, programmed 5\nFailed 1 cells: they do not hold what was asked\n"},
     3, "worn = 1\n"},
    {"id_read_back_failure_fails_the_run", {"-a", "-i", "1,2,3,4"}, "", {{0x2000, 1}},
     {"Failed 1 cells"}, 3, "worn = 0x2003\n"},

    // Pictools.
    {"pictools_program_and_ids", {"-p", "f"}, "T84  # I can only understand '84s\nI1 2 3 4\nA0010\nD2 3fff 0\n",
     {{0x10, 0x3FFF}, {0x11, 0}, {0x2000, 1}, {0x2003, 4}}},
    {"pictools_other_chip", {"-p", "f"}, "T16\nA0\nD1 5\n", {},
     {"I'm a 16C84 programmer, but this file as T16\ncobrin: f line 1: the file is for another chip" + refused}, 2,
     "", true},
    {"pictools_id_line_between_d_lines", {"-p", "f"}, "A0\nD1 1\nI1 2 3 4\nD1 2\n", {{0, 1}, {1, 2}}},
    {"pictools_oscillator_only", {"-p", "f"}, "C2\n", {{0x2007, 0x3FFE}}},
    {"pictools_fuse_lines", {"-p", "f"}, "P0\nU1\nW0\nC1\n", {{0x2007, 0x3FE9}}},
    {"pictools_empty_d_line_and_odd_lines", {"-p", "f"}, "A5\nD0\nS 1234\n A0\nb\nD1 7\n", {{5, 7}},
     {"[ignoring pictools file checksum]warning: unrecognized line:  A0\nwarning: unrecognized line: b\n"}},
    {"pictools_fuses_option_first", {"-c", "0x3FF2", "-p", "f"}, "C1\n", {{0x2007, 0x3FF2}}},
    {"pictools_hex_id_words", {"-p", "f"}, "I3fff 0010 0 0xA  # id locations\n",
     {{0x2000, 0x3FFF}, {0x2001, 0x10}, {0x2002, 0}, {0x2003, 0xA}}},
    {"pictools_data_eeprom_section", {"-p", "f"}, "B0000\nD2 0012 00ff\nA0\nD1 9\n",
     {{0x2100, 0x12}, {0x2101, 0xFF}, {0, 9}}},
    {"pictools_too_many_words", {"-p", "f"}, "A0\nD1 1\nD33 1\n", {},
     {"cobrin: f line 3: a D line holds 0 to 32 words, not 33" + refused}, 2, "", true},
    {"pictools_fewer_words_than_counted", {"-p", "f"}, "D3 1 2\n", {},
     {"cobrin: f line 1: the D line announces 3 words but holds 2" + refused}, 2, "", true},
    {"pictools_d_without_count", {"-p", "f"}, "D\n", {},
     {"error reading data byte count\ncobrin: f line 1: a D line needs its word count" + refused}, 2, "", true},
    {"pictools_short_id_line", {"-p", "f"}, "I1 2\n", {},
     {"error reading ID numbers\ncobrin: f line 1: an I line needs four ID words" + refused}, 2, "", true},
    {"pictools_data_section_past_the_end", {"-p", "f"}, "B003e\nD3 1 2 3\n", {},
     {"cobrin: f line 2: the data EEPROM section reaches byte 64, but the chip has 64" + refused}, 2, "", true},

    // Options.
    {"fuse_letters", {"-C", "cwuh"}, "", {{0x2007, 0x3FEE & 0x3FFF}}},
    // The letters take the part's bits: a 16F84's timer is on at bit 3 = 0, and
    // bits 13:4 protect it; the numbered row says what its word does on each.
    {"fuse_letters_of_a_16f84", {"-T", "16f84", "-C", "cu"}, "", {{0x2007, 0x0001}}},
    {"fuse_letters_of_a_16f84_timer_off", {"-T", "16f84", "-C", "xw"}, "", {{0x2007, 0x3FFD}}},
    {"fuse_letters_of_a_16c84", {"-T", "16c84", "-C", "u"}, "", {{0x2007, 0x3FF9}}},
    {"fuse_letters_of_the_numbered_row", {"-C", "c"}, "", {{0x2007, 0x3FE1}},
     {"cobrin: -C wrote 0x3FE1 for a 16C84 or a 16F84, which look alike: bit 3 = 0: a 16C84's power-up timer off, a "
      "16F84's on; bit 4 = 0: a 16C84 code-protected, a 16F84 only with bits 13:5 at 0 too; -T 16c84 or -T 16f84 "
      "writes the part's own bits\n"}},
    {"fuse_letters_refused_on_a_flash_part", {"-T", "16f628a", "-F", "-C", "cu"}, "", {},
     {"cobrin: -C's letters are the 16x84's bits, which the PIC16F628A's configuration word does not have: nothing "
      "was written; give the word with -c (the data sheet lays out its bits)\n"}, 1, "", true},
    {"pictools_refused_on_a_flash_part", {"-T", "12f675", "-F", "-p", "f"}, "T84\nA0\nD1 5\n", {},
     {"cobrin: f: a pictools file is for the '84s (T84), not the PIC12F675: nothing was programmed; give the image "
      "as Intel hex with -x\n"}, 1, "", true},
    {"file_calibration_on_a_part_without_it", {"-O", "-y", "f"}, hex_record(1, 0x3FF, 0, "3434") + end_record,
     {{0x3FF, 0x3434}}},
    {"past_a_parts_program_memory", {"-T", "16f84", "-y", "f"}, hex_record(1, 0x400, 0, "1234") + end_record, {},
     {"program words up to 0x0400, but the chip's program memory ends at 0x03FF (the PIC16F84 has 1024 program "
      "words); nothing was programmed"}, 2, "", true},
    {"id_words", {"-i", "1, 2, 0x3,04"}, "", {{0x2000, 1}, {0x2001, 2}, {0x2002, 3}, {0x2003, 4}},
     {"Read 4 cells, programmed 4\n"}},
    {"clear_after_programming", {"-y", "f", "-z"}, hex_record(1, 0, 0, "1234") + hex_record(1, 0x2007, 0, "3FF1") +
     end_record, {}, {"Read 65 cells, programmed 3\n"}, 0, "", true},
    {"missing_file_after_opening", {"-x", "missing.hex"}, "", {},
     {"asuming 16x84 (1) chip\ncobrin: can't open hex intel format file missing.hex: No such file or directory\n"},
     2},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Runs, CobrinProgram,
                         testing::Combine(testing::ValuesIn(cases), testing::ValuesIn(support::pic_setting_lines),
                                          testing::ValuesIn(support::board_wirings)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_on_" +
                                    support::setting_name(std::get<1>(info.param)) + "_through_" +
                                    std::get<2>(info.param).name;
                         });

// The control port's usual wiring: STROBE, AUTOFD and SELECTIN are inverted by the
// port itself, so lp_cfg names them with "!". The host inverts what it writes and
// the board inverts it back; either one missing powers nothing.
TEST(CobrinProgramInverted, ThroughInvertedControlLines)
{
    ScratchDir dir;
    dir.write("lp_cfg",
              "port = sim:board\nbase = 0x378\npower = !c0\nmclr = !c1\nclock = c2\ndata = !c3\n"
              "data_f = ~busy\nclock_f = ack\n");
    dir.write("board", "chip = 16f84\nimage = chip.img\n");
    dir.write("f", hex_record(3, 0, 0, "000100020003") + hex_record(1, 0x2007, 0, "3FF1") + end_record);
    RunResult r = support::run_program({COBRIN_EXE, "cobrin", {"-y", "f"}, dir.path(), ""});
    EXPECT_EQ(r.status, 0) << r.err;
    PicImageFile image(dir.file("chip.img"));
    ASSERT_TRUE(image.present());
    for (auto [address, value] : {std::pair{0u, 1u}, {1u, 2u}, {2u, 3u}, {0x2007u, 0x3FF1u}})
        EXPECT_EQ(image.at(address), value) << std::hex << address;
}

}  // namespace
