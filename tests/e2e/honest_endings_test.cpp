// Runs that cannot do what was asked end with a status that says so, and write
// nothing they should not: one table per program, each row a board, a command,
// the status and what the error stream must hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/hex_record.h"
#include "support/parallel_board.h"
#include "support/pic_image.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using support::hex_record;
using support::RunResult;
using support::ScratchDir;

// What a fresh chip holds: a PIC's erased words (0x3FFF) and data bytes, a 24Cxx's
// erased bytes.
const std::string erased_pic = support::erased_pic_image();
std::string erased_eeprom(std::size_t size) { return std::string(size, '\xFF'); }

struct Ending {
    const char* name;
    std::string board;  // the board file, after "image = chip.img"
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> files;  // name, contents
    int status;
    std::string says;                // a part of the error stream
    std::string image = erased_pic;  // chip.img before the run
    bool image_unchanged = true;     // chip.img and the files *.img are as before
    std::string input = "";          // standard input
    std::string out_path = "";       // standard output's file, when not kept by the test
};

void PrintTo(const Ending& c, std::ostream* os) { *os << c.name; }

void check(const char* exe, const char* program, const Ending& c)
{
    ScratchDir dir;
    dir.write("lp_cfg", support::parallel_lp_cfg);
    dir.write("board", "image = chip.img\n" + c.board);
    dir.write("chip.img", c.image);
    for (const auto& [name, text] : c.files)
        dir.write(name, text);
    support::RunRequest request{exe, program, c.args, dir.path(), c.input};
    request.out_path = c.out_path;
    RunResult r = support::run_program(request);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << "missing: " << c.says << "\nin:\n" << r.err;
    if (!c.image_unchanged)
        return;
    EXPECT_EQ(dir.read("chip.img"), c.image) << "the chip was written";
    for (const auto& [name, text] : c.files)
        if (name.ends_with(".img")) {
            EXPECT_EQ(dir.read(name), text) << name << " was written";
        }
}

const std::string aborting = "\nProgrammer is not responding, aborting.\n";

class CobrinEnding : public testing::TestWithParam<Ending> {};
TEST_P(CobrinEnding, StatusAndMessage) { check(COBRIN_EXE, "cobrin", GetParam()); }

// examples/blink.hex
const std::string blink =
    ":020000040000FA\n:0A000000831686018312860A032886\n:084000000100020003000400AE\n"
    ":02400E00F13F80\n:084200001200340041004200ED\n:00000001FF\n";

const std::string blink_first_three = ":020000040000FA\n:0A000000831686018312860A032886\n:084000000100020003000400AE\n";
const std::string nothing = "; nothing was programmed\n";
const std::string end = ":00000001FF\n";

// clang-format off
const Ending cobrin_endings[] = {
    {"miswired_board_programs_nothing", "chip = 16f84\ndata_f = 0\n", {"-x", "f.hex"}, {{"f.hex", blink}}, 1,
     "data_f stuck low?\n" + aborting},
    // 0x4000 cut to 16 bits would be 0x0000: code protection on.
    {"configuration_word_above_14_bits", "chip = 16f84\n", {"-c", "0x4000"}, {}, 1,
     "cobrin: configuration word 0x4000 does not fit: a PIC's words have 14 bits, at most 0x3FFF\n"},
    {"negative_configuration_word", "chip = 16f84\n", {"-c", "-1"}, {}, 1, "configuration word -0x1 does not fit"},
    {"id_word_above_14_bits", "chip = 16f84\n", {"-i", "1,2,3,0x12345"}, {}, 1,
     "cobrin: id number 0x12345 does not fit: a PIC's words have 14 bits, at most 0x3FFF\n"},
    // ID words and the configuration word are read back without -a too.
    {"fuses_that_do_not_take", "chip = 16f84\nworn = 0x2007\n", {"-c", "0x3FF1"}, {}, 3,
     "writing fuses: wrote 3ff1, verified as 3fff\nRead 0 cells, programmed 1\n"
     "Failed 1 cells: they do not hold what was asked\n"},
    {"id_word_that_does_not_take", "chip = 16f84\nworn = 0x2003\n", {"-i", "1,2,3,4"}, {}, 3,
     "Failed 1 cells: they do not hold what was asked\n", erased_pic, false},
    // Input files that hold nothing to program, or end early.
    {"source_file_instead_of_hex", "chip = 16f84\n", {"-x", "blink.asm"}, {{"blink.asm", "\tlist p=16f84\n\tend\n"}},
     2, "cobrin: blink.asm: no data records" + nothing},
    {"empty_file", "chip = 16f84\n", {"-x", "/dev/null"}, {}, 2, "cobrin: /dev/null: no data records" + nothing},
    {"hex_file_cut_short", "chip = 16f84\n", {"-x", "cut.hex"}, {{"cut.hex", blink_first_three}}, 2,
     "cobrin: cut.hex line 3: the file ends here without its end record (:00000001FF): it may have been cut short" +
         nothing},
    {"folder_instead_of_a_file", "chip = 16f84\n", {"-x", "."}, {}, 2,
     "cobrin: can't open hex intel format file .: Is a directory\n"},
    {"hex_file_given_as_pictools", "chip = 16f84\n", {"-p", "f.hex"}, {{"f.hex", blink}}, 2,
     "cobrin: f.hex line 1: not a pictools line, nor is any other of the file (is it an Intel hex file? cobrin -x)" +
         nothing},
    {"empty_pictools_file", "chip = 16f84\n", {"-p", "/dev/null"}, {}, 2, "cobrin: /dev/null: no pictools lines" + nothing},
    {"pictools_address_without_its_number", "chip = 16f84\n", {"-p", "f"}, {{"f", "A\nD1 1234\n"}}, 2,
     "cobrin: f line 1: a A line needs a number" + nothing},
    {"word_past_program_memory", "chip = 16f84\n", {"-y", "f.hex"}, {{"f.hex", hex_record(1, 0x500, 0, "1234") + end}}, 2,
     "cobrin: f.hex line 1: program words up to 0x0500, but the chip's program memory ends at 0x03FF (a 2K-word "
     "image needs -T 1664)" + nothing},
    {"bytes_past_a_24c08", "chip = 24c08\n", {"-x", "f.hex"}, {{"f.hex", hex_record(2, 0x400, 0, "1234") + end}}, 2,
     "cobrin: f.hex line 1: bytes up to 1025, but the 24c08 takes 1024" + nothing, erased_eeprom(1024)},
    {"eeprom_file_cut_short", "chip = 24c16\n", {"-x", "f.hex"}, {{"f.hex", hex_record(2, 0, 0, "1234")}}, 2,
     "cobrin: f.hex line 1: the file ends here without its end record", erased_eeprom(2048)},
    // The board's trace is written like a dump: a full disk is said, once the target is down.
    {"trace_to_a_full_disk", "chip = 16f84\ntrace = /dev/full\n", {"-x", "f.hex"}, {{"f.hex", blink}}, 2,
     "cobrin: cannot write the trace /dev/full: No space left on device\n", erased_pic, false},
    // A run that fails anyway keeps its status, and still says the trace is lost.
    {"trace_to_a_full_disk_after_a_cut_file", "chip = 16f84\ntrace = /dev/full\n", {"-x", "cut.hex"},
     {{"cut.hex", blink_first_three}}, 2,
     "cut short" + nothing + "cobrin: cannot write the trace /dev/full: No space left on device\n"},
    // An empty socket has no memory: its image line is taken and left alone.
    {"empty_socket_with_an_image_line", "chip = none\n", {"-x", "f.hex"}, {{"f.hex", blink}}, 3,
     "Failed 14 cells: they do not hold what was asked\n"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Runs, CobrinEnding, testing::ValuesIn(cobrin_endings),
                         [](const auto& info) { return std::string(info.param.name); });

// Inputs found by fuzzing the parsers, each with the fault it showed.
// clang-format off
const Ending fuzzed_inputs[] = {
    // Pictools addresses past program memory wrapped onto other cells.
    {"pictools_address_of_the_configuration_word", "chip = 16f84\n", {"-p", "f"}, {{"f", "T84\nA2007\nD1 0000\n"}}, 2,
     "cobrin: f line 2: program address 0x2007 lies outside the chip's 1024 words" + nothing},
    {"pictools_words_past_the_end_wrap", "chip = 16f84\n", {"-p", "f"}, {{"f", "A03ff\nD2 0000 0000\n"}}, 2,
     "cobrin: f line 2: program words up to 0x400, but the chip's program memory ends at 0x3FF" + nothing},
    {"pictools_address_ffff", "chip = 16f84\n", {"-p", "f"}, {{"f", "Affff\nD1 0\n"}}, 2,
     "cobrin: f line 1: program address 0xFFFF lies outside the chip's 1024 words" + nothing},
    // B sections below 0 or past a long.
    {"pictools_negative_data_address", "chip = 16f84\n", {"-p", "f"}, {{"f", "B-1\nD2 0011 0022\n"}}, 2,
     "cobrin: f line 1: data EEPROM address -0x1 lies outside the chip's 64 bytes" + nothing},
    {"pictools_data_address_past_a_long", "chip = 16f84\n", {"-p", "f"}, {{"f", "B8000000000000000\nD1 0\n"}}, 2,
     "cobrin: f line 1: data EEPROM address 0x7FFFFFFFFFFFFFFF lies outside the chip's 64 bytes" + nothing},
    // An end record carrying data skipped the bounds check.
    {"end_record_with_data", "chip = 16f84\n", {"-x", "f"}, {{"f", ":024E000155005A\n"}}, 2,
     "cobrin: f line 1: an end record carries no data, this one 2 bytes" + nothing},
    // A folder read as an empty file, and an endless one.
    {"pictools_folder", "chip = 16f84\n", {"-p", "."}, {}, 2, "cobrin: can't open pictools format file .: Is a directory"},
    {"endless_input", "chip = 16f84\n", {"-x", "/dev/zero"}, {}, 2,
     "cobrin: /dev/zero is larger than 16 MiB, more than any image of these chips" + nothing},
    {"endless_pictools_input", "chip = 16f84\n", {"-p", "/dev/zero"}, {}, 2,
     "cobrin: /dev/zero is larger than 16 MiB" },
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Fuzzed, CobrinEnding, testing::ValuesIn(fuzzed_inputs),
                         [](const auto& info) { return std::string(info.param.name); });

// Found by injecting faults: records a loader took apart, programming the chip
// with words it was not given.
// clang-format off
const Ending loader_faults[] = {
    // Rounded down to 0x4200: data byte 0 became 0x34.
    {"hex8_record_at_an_odd_address", "chip = 16f84\n", {"-x", "f"}, {{"f", ":02420100340087\n" + end}}, 2,
     "cobrin: f line 1: data record at odd byte address 0x4201: a PIC word needs both its bytes, from an even address "
     "(is this a PIC image?)" + nothing},
    // Its last byte was dropped; refused after good records, nothing of them is programmed either.
    {"hex8_record_of_an_odd_count", "chip = 16f84\n", {"-x", "f"},
     {{"f", blink_first_three + hex_record(3, 0x10, 0, "052834") + end}}, 2,
     "cobrin: f line 4: data record of 3 bytes: a PIC word needs both its bytes, so a record holds an even count "
     "(is this a PIC image?)" + nothing},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(LoaderFaults, CobrinEnding, testing::ValuesIn(loader_faults),
                         [](const auto& info) { return std::string(info.param.name); });

// A file that a loader read in part ended with status 0: each of these programs
// the chip as the file `plain` does, which says the same without what was in the way.
struct SameAs {
    const char* name;
    std::string board;
    std::string option;
    std::string plain;
    std::string file;
    std::string image = erased_pic;  // chip.img before the run
};

void PrintTo(const SameAs& c, std::ostream* os) { *os << c.name; }

// chip.img after programming `file` into c.image.
std::string programmed(const SameAs& c, const std::string& file)
{
    ScratchDir dir;
    dir.write("lp_cfg", support::parallel_lp_cfg);
    dir.write("board", "image = chip.img\n" + c.board);
    dir.write("chip.img", c.image);
    dir.write("f", file);
    RunResult r = support::run_program({COBRIN_EXE, "cobrin", {c.option, "f"}, dir.path(), ""});
    EXPECT_EQ(r.status, 0) << r.err;
    return dir.read("chip.img");
}

class ReadWhole : public testing::TestWithParam<SameAs> {};

TEST_P(ReadWhole, ProgramsWhatTheFileSays)
{
    const SameAs& c = GetParam();
    std::string plain = programmed(c, c.plain);
    ASSERT_NE(plain, c.image) << "the plain file programs nothing";
    EXPECT_EQ(programmed(c, c.file), plain);
}

std::string each_line_after(const std::string& blanks, const std::string& text)
{
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at) + 1;
        out += blanks + text.substr(at, end - at);
        at = end;
    }
    return out;
}

const std::string bom = "\xEF\xBB\xBF";
const std::string hex16_words = hex_record(2, 0, 0, "28053FFF") + hex_record(1, 0x2007, 0, "3FF1") + end;
const std::string eeprom_bytes = hex_record(4, 0x10, 0, "01020304") + hex_record(3, 0x21, 0, "AABBCC") + end;
const std::string pictools_words = "A0020\nD1 1234\n";

// clang-format off
const SameAs read_whole[] = {
    // blink.hex from its first data record.
    {"hex8_after_a_byte_order_mark", "chip = 16f84\n", "-x", blink.substr(blink.find('\n') + 1),
     bom + blink.substr(blink.find('\n') + 1)},
    {"hex8_records_after_blanks", "chip = 16f84\n", "-x", blink, each_line_after(" \t ", blink)},
    {"hex16_after_a_mark_and_blanks", "chip = 16f84\n", "-y", hex16_words, bom + each_line_after("\t", hex16_words)},
    // A 24Cxx takes bytes: its records may start at odd addresses.
    {"eeprom_after_a_mark_and_blanks", "chip = 24c16\n", "-x", eeprom_bytes, bom + each_line_after("  ", eeprom_bytes),
     erased_eeprom(2048)},
    // The comment's tail from character 512 on was read as a line: word 0x21 = 0.
    {"pictools_comment_of_600_characters", "chip = 16f84\n", "-p", pictools_words + "D1 2345\n",
     pictools_words + "#" + std::string(510, 'x') + "D1 0000\nD1 2345\n"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(LoaderFaults, ReadWhole, testing::ValuesIn(read_whole),
                         [](const auto& info) { return std::string(info.param.name); });

// A base from 0x8000 up (a PCI card's) dropped every port access and still
// reported success.
TEST(FuzzedInputs, HighPortBaseProgramsTheChip)
{
    ScratchDir dir;
    dir.write("lp_cfg",
              "port = sim:board\nbase = 0xE800\npower = d0\nmclr = d1\nclock = d2\ndata = d3\n"
              "data_f = ~busy\nclock_f = ack\n");
    dir.write("board", "chip = 16f84\nimage = chip.img\n");
    dir.write("f", blink);
    RunResult r = support::run_program({COBRIN_EXE, "cobrin", {"-x", "f"}, dir.path(), ""});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("Bad test results"), std::string::npos) << r.err;
    EXPECT_NE(dir.read("chip.img"), erased_pic);
}

class LorrixEnding : public testing::TestWithParam<Ending> {};
TEST_P(LorrixEnding, StatusAndMessage) { check(LORRIX_EXE, "lorrix", GetParam()); }

// clang-format off
const Ending lorrix_endings[] = {
    {"miswired_board_dumps_no_phantom_chip", "chip = 16f84\ndata_f = 0\n", {"-a"}, {}, 1,
     "data_f stuck low?\n" + aborting},
    {"dump_to_a_full_disk", "chip = 16f84\n", {"-a"}, {}, 2, "lorrix: cannot write the dump: No space left on device\n",
     erased_pic, true, "", "/dev/full"},
    {"trace_to_a_full_disk", "chip = 16f84\ntrace = /dev/full\n", {"-a"}, {}, 2,
     "lorrix: cannot write the trace /dev/full: No space left on device\n"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Runs, LorrixEnding, testing::ValuesIn(lorrix_endings),
                         [](const auto& info) { return std::string(info.param.name); });

class TavrelEnding : public testing::TestWithParam<Ending> {};
TEST_P(TavrelEnding, StatusAndMessage) { check(TAVREL_EXE, "tavrel", GetParam()); }

// clang-format off
const Ending tavrel_endings[] = {
    {"miswired_board_loads_nothing", "chip = passthrough\ndata_f = 0\neeprom_image = behind.img\n", {"-x", "f.hex"},
     {{"f.hex", ":0100000055AA\n:00000001FF\n"}, {"behind.img", erased_eeprom(2048)}}, 1,
     "data_f stuck low?\n" + aborting},
    {"bytes_past_the_24c16", "chip = passthrough\neeprom_image = behind.img\n", {"-x", "f.hex"},
     {{"f.hex", hex_record(2, 0x800, 0, "1234") + end}, {"behind.img", erased_eeprom(2048)}}, 2,
     "tavrel: f.hex line 1: bytes up to 2049, but the 24C16 behind the PIC takes 2048" + nothing},
    {"empty_file", "chip = passthrough\neeprom_image = behind.img\n", {"-x", "/dev/null"},
     {{"behind.img", erased_eeprom(2048)}}, 2, "tavrel: /dev/null: no data records" + nothing},
    {"dump_to_a_full_disk", "chip = passthrough\n", {"-d"}, {}, 2,
     "tavrel: cannot write the dump: No space left on device\n", erased_pic, true, "", "/dev/full"},
    {"trace_to_a_full_disk", "chip = passthrough\ntrace = /dev/full\n", {"-d"}, {}, 2,
     "tavrel: cannot write the trace /dev/full: No space left on device\n"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Runs, TavrelEnding, testing::ValuesIn(tavrel_endings),
                         [](const auto& info) { return std::string(info.param.name); });

class JigEnding : public testing::TestWithParam<Ending> {};
TEST_P(JigEnding, StatusAndMessage) { check(JIG_EXE, "jig", GetParam()); }

// The bench console is there to find out what is wrong: it reports and goes on.
// clang-format off
const Ending jig_endings[] = {
    {"miswired_board_is_reported_and_the_console_goes_on", "chip = 16f84\ndata_f = 0\n", {}, {}, 0,
     "data_f stuck low?\n", erased_pic, true, "r\nq\n"},
    // A pass-through step on a PIC without the loader: said, and the next line runs.
    {"silent_loader_keeps_the_session", "chip = 16f84\n", {}, {}, 0,
     "the loader in the PIC does not answer", erased_pic, true, "ewr 0 1 2\nq\n"},
    {"trace_to_a_full_disk", "chip = 16f84\ntrace = /dev/full\n", {}, {}, 2,
     "...closing\njig: cannot write the trace /dev/full: No space left on device\n", erased_pic, true, "q\n"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Runs, JigEnding, testing::ValuesIn(jig_endings),
                         [](const auto& info) { return std::string(info.param.name); });

// --help and --version answer on standard output with status 0 in any folder, no
// lp_cfg needed; -h prints the usage on every program.
TEST(Help, WorksOnEveryProgram)
{
    struct Row {
        const char* exe;
        const char* program;
        std::vector<std::string> args;
        const char* out_begins;  // standard output, or standard error for the device programs' -h
        int status;
    };
    const Row rows[] = {
        {COBRIN_EXE, "cobrin", {"--help"}, "Usage: cobrin [options]\n", 0},
        {LORRIX_EXE, "lorrix", {"--help"}, "usage: lorrix [options]\n", 0},
        {TAVREL_EXE, "tavrel", {"--help"}, "usage: tavrel [options]\n", 0},
        {JIG_EXE, "jig", {"--help"}, "usage: jig [-T chip [-F]]\n", 0},
        {LOOPCAL_EXE, "loopcal", {"--help"}, "usage: loopcal [options]\n", 0},
        {COBRIN_EXE, "cobrin", {"--version"}, "cobrin: Version 2.2b10\n", 0},
        {LOOPCAL_EXE, "loopcal", {"--version"}, "loopcal: Version 2.2b10\n", 0},
        {JIG_EXE, "jig", {"-h"}, "usage: jig [-T chip [-F]]\n", 0},
        {LOOPCAL_EXE, "loopcal", {"-v", "-h"}, " Detected cpu>=80486\nusage: loopcal [options]\n", 0},
        {TAVREL_EXE, "tavrel", {"-h"}, "usage: tavrel [options]\n", 1},
    };
    for (const Row& r : rows) {
        ScratchDir empty;  // no lp_cfg here
        if (r.status != 0)
            empty.write("lp_cfg", support::parallel_lp_cfg);
        RunResult run = support::run_program({r.exe, r.program, r.args, empty.path(), ""});
        const std::string& shown = r.status == 0 ? run.out : run.err;
        EXPECT_EQ(shown.rfind(r.out_begins, 0), 0u) << r.program << " " << r.args[0] << ":\n" << shown << run.err;
        EXPECT_EQ(run.status, r.status) << r.program << " " << r.args[0];
    }
}

}  // namespace
