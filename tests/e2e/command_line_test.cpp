// Command lines as a person types them, slips included: numbers read whole, words
// that are not options, modifiers that hold wherever they stand, help and version
// in any folder. One table per program; no row may write to the chip, so every
// row checks the chip's image unchanged.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/parallel_board.h"
#include "support/pic_image.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using support::RunResult;
using support::ScratchDir;

const std::string erased_pic = support::erased_pic_image();

const std::string erased_24c16(2048, '\xFF');

// examples/blink.hex
const std::string blink =
    ":020000040000FA\n:0A000000831686018312860A032886\n:084000000100020003000400AE\n"
    ":02400E00F13F80\n:084200001200340041004200ED\n:00000001FF\n";

struct Line {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string says;                      // a part of standard error
    bool usage;                            // the usage text follows, as for every usage error
    std::string out = "";                  // how standard output begins; "" : it stays empty
    std::string board = "chip = 16f84\n";  // after "image = chip.img"
    std::string image = erased_pic;        // chip.img, before and after
    bool lp_cfg = true;                    // false: a folder without lp_cfg (nor board)
};

void PrintTo(const Line& c, std::ostream* os) { *os << c.name; }

void check(const char* exe, const char* program, const char* usage_begins, const Line& c)
{
    ScratchDir dir;
    dir.write("f.hex", blink);
    if (c.lp_cfg) {
        dir.write("lp_cfg", support::parallel_lp_cfg);
        dir.write("board", "image = chip.img\neeprom_image = behind.img\n" + c.board);
        dir.write("chip.img", c.image);
        dir.write("behind.img", erased_24c16);
    }
    RunResult r = support::run_program({exe, program, c.args, dir.path(), ""});
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << "missing: " << c.says << "\nin:\n" << r.err;
    EXPECT_EQ(r.err.find(usage_begins) != std::string::npos, c.usage) << r.err;
    if (c.out.empty()) {
        EXPECT_EQ(r.out, "");
    } else {
        EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out;
    }
    if (c.lp_cfg) {
        EXPECT_EQ(dir.read("chip.img"), c.image) << "the chip was written";
        EXPECT_EQ(dir.read("behind.img"), erased_24c16) << "the EEPROM behind the PIC was written";
    }
}

const std::string chips_there_are = "-T takes 1684, 1664, 2416, 2408, 2465, 0 to detect, or a part's name: 16c84, 16f83, 16f84, 16f84a, 16f627, 16f628, 16f627a, 16f628a, 16f648a, 12f629, 12f675, 16f630, 16f676, 16f873a, 16f874a, 16f876a, 16f877a, 16f870, 16f871, 16f872, 16f873, 16f874, 16f876, 16f877, 16f87, 16f88, 16f818, 16f819, 16f882, 16f883, 16f884, 16f886, 16f887\n";

class CobrinLine : public testing::TestWithParam<Line> {};
TEST_P(CobrinLine, RefusesOrAnswersWithoutWriting) { check(COBRIN_EXE, "cobrin", "Usage: cobrin", GetParam()); }

// clang-format off
const Line cobrin_lines[] = {
    // Read as 3 and 12 these wrote configuration words 0x0003 and 0x000C: code
    // protection on.
    {"hex_without_0x", {"-c", "3FF1"}, 1, "cobrin: 3FF1 is not a number: hex needs 0x\n", true},
    {"digits_then_letters", {"-c", "12abc"}, 1, "cobrin: 12abc is not a number: hex needs 0x\n", true},
    {"bad_hex_digit", {"-c", "0x3FG1"}, 1, "cobrin: 0x3FG1 is not a number: hex digits are 0-9 and A-F\n", true},
    {"octal_with_an_8", {"-c", "0378"}, 1, "cobrin: 0378 is not a number: a leading 0 means octal", true},
    {"two_numbers_for_one", {"-c", "0x3FF1,5"}, 1,
     "cobrin: expecting one configuration word / fuses, got \"0x3FF1,5\"\n", true},
    {"id_part_not_whole", {"-i", "1,2,3x,4"}, 1, "cobrin: 3x is not a number", true},
    {"id_words_too_few", {"-i", "1,2"}, 1, "cobrin: arglist ends abruptly\n\n", true},
    {"no_digits_keeps_its_message", {"-c", "x"}, 1, "cobrin: expecting configuration word / fuses, got \"x\"\n", true},
    {"fill_value_not_whole", {"-Z", "0x5G"}, 1, "cobrin: 0x5G is not a number", true, "", "chip = 24c16\n",
     erased_24c16},
    {"serial_rate_not_whole", {"-P", "9600baud"}, 1, "cobrin: 9600baud is not a number", true},
    // A slip after a writing option stops the run before that option acts.
    {"slip_after_a_file", {"-x", "f.hex", "-c", "3FF1"}, 1, "cobrin: 3FF1 is not a number", true},
    // -T numbers in no row fell back to detection unseen.
    {"chip_in_no_row", {"-T", "1234", "-x", "f.hex"}, 1, "cobrin: no chip is numbered 1234: " + chips_there_are, true},
    {"chip_name_in_no_row", {"-T", "16f999", "-x", "f.hex"}, 1, "cobrin: no chip is named 16f999: " + chips_there_are,
     true},
    {"chip_list", {"-T", "-1"}, 0, " chips: 1684 1664 2416 2408 2465\ncobrin: no chiptype requested \n", false},
    // Words that are not options ended with status 0 having done nothing.
    {"file_without_its_option", {"blink.hex"}, 1,
     "cobrin: \"blink.hex\" is not an option: a file to program follows -x, -y or -p\n", true},
    {"word_after_the_file", {"-x", "f.hex", "extra"}, 1, "cobrin: \"extra\" is not an option", true},
    {"id_words_as_separate_words", {"-i", "1", "2", "3", "4"}, 1,
     "cobrin: \"2\" is not an option: an option's numbers go in one word with it (-i 1,2,3,4)\n", true},
    {"word_before_an_option", {"-z", "later", "-x", "f.hex"}, 1, "cobrin: \"later\" is not an option", true},
    // Modifiers alone do nothing, and say what would be needed.
    {"modifiers_only", {"-v", "-a", "-F"}, 0,
     "cobrin: nothing to do: give -x, -y or -p with a file, or -i, -c, -C, -z, -Z, -T, -P or -Q\n", false},
    {"compare_only_alone", {"-n"}, 0, "cobrin: nothing to do:", false},
    // Help and version need no lp_cfg, wherever they stand.
    {"help_without_lp_cfg", {"-h"}, 1, "Usage: cobrin [options]\n\t-x filename", true, "", "", "", false},
    {"help_after_a_file", {"-x", "f.hex", "-h"}, 1, "Usage: cobrin [options]\n", true},
    {"version_without_lp_cfg", {"-V", "-v"}, 0, "", false, "cobrin: Version 2.2b10\n", "", "", false},
    {"long_help_anywhere", {"-x", "f.hex", "--help"}, 0, "", false, "Usage: cobrin [options]\n", "", "", false},
    {"long_version_anywhere", {"-z", "--version"}, 0, "", false, "cobrin: Version 2.2b10\n", "", "", false},
    // A file that cannot be opened is no usage error: the message alone.
    {"file_cannot_be_opened", {"-x", "missing.hex"}, 2,
     "cobrin: can't open hex intel format file missing.hex: No such file or directory\n", false},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Lines, CobrinLine, testing::ValuesIn(cobrin_lines),
                         [](const auto& info) { return std::string(info.param.name); });

// -a, -F and -v hold for the whole run: after the file they act on it as
// before it. The chip already holds the image, so that -F has work to show.
TEST(CobrinModifiers, HoldWhereverTheyStand)
{
    auto run = [](std::vector<std::string> args) {
        ScratchDir dir;
        dir.write("lp_cfg", support::parallel_lp_cfg);
        dir.write("board", "chip = 16f84\nimage = chip.img\n");
        dir.write("f.hex", blink);
        support::run_program({COBRIN_EXE, "cobrin", {"-x", "f.hex"}, dir.path(), ""});
        RunResult r = support::run_program({COBRIN_EXE, "cobrin", std::move(args), dir.path(), ""});
        EXPECT_EQ(r.status, 0) << r.err;
        return std::make_pair(r.err, dir.read("chip.img"));
    };
    auto plain = run({"-x", "f.hex"});
    EXPECT_NE(plain.first.find("programmed 0\n"), std::string::npos) << plain.first;
    for (const char* modifier : {"-a", "-F", "-v"}) {
        auto after = run({"-x", "f.hex", modifier});
        EXPECT_EQ(after, run({modifier, "-x", "f.hex"})) << modifier;
        if (std::string(modifier) != "-a") {
            EXPECT_NE(after.first, plain.first) << modifier << " had no effect";
        }
    }
}

class LorrixLine : public testing::TestWithParam<Line> {};
TEST_P(LorrixLine, RefusesOrAnswersWithoutWriting) { check(LORRIX_EXE, "lorrix", "usage: lorrix", GetParam()); }

// clang-format off
const Line lorrix_lines[] = {
    // -l abc dumped the whole chip.
    {"length_without_digits", {"-p", "-l", "abc"}, 1, "lorrix: abc is not a number: hex needs 0x\n", true},
    {"length_not_whole", {"-p", "-l", "16k"}, 1, "lorrix: 16k is not a number", true},
    {"length_below_0", {"-p", "-l", "-1"}, 1, "lorrix: length -1 is below 0", true},
    {"chip_in_no_row", {"-T", "1234", "-p"}, 1, "lorrix: no chip is numbered 1234: " + chips_there_are, true},
    {"chip_name_in_no_row", {"-T", "16f999", "-p"}, 1, "lorrix: no chip is named 16f999: " + chips_there_are, true},
    {"dump_file_named_as_a_word", {"-a", "chip.hex"}, 1,
     "lorrix: \"chip.hex\" is not an option: the dump goes to standard output (lorrix -a > chip.hex)\n", true},
    {"word_first", {"file", "-p"}, 1, "lorrix: \"file\" is not an option", true},
    {"format_only", {"-y"}, 0, "lorrix: nothing to dump: give -a, -p, -d, -i or -f\n", false},
    {"no_arguments", {}, 0, "lorrix: nothing to dump: give -a, -p, -d, -i or -f\n", false},
    {"help_without_lp_cfg", {"-h"}, 1, "usage: lorrix [options]\n -p", true, "", "", "", false},
    {"version_without_lp_cfg", {"-V"}, 0, "", false, "lorrix: Version 2.2b10\n", "", "", false},
    {"long_version_anywhere", {"-p", "--version"}, 0, "", false, "lorrix: Version 2.2b10\n", "", "", false},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Lines, LorrixLine, testing::ValuesIn(lorrix_lines),
                         [](const auto& info) { return std::string(info.param.name); });

class TavrelLine : public testing::TestWithParam<Line> {};
TEST_P(TavrelLine, RefusesOrAnswersWithoutWriting) { check(TAVREL_EXE, "tavrel", "usage: tavrel", GetParam()); }

const std::string passthrough = "chip = passthrough\n";

// clang-format off
const Line tavrel_lines[] = {
    {"begin_not_whole", {"-b", "0x1OO", "-d"}, 1, "tavrel: 0x1OO is not a number: hex digits are 0-9 and A-F\n", true,
     "", passthrough},
    // The slip after the load stops the run before the load writes.
    {"end_slip_after_a_load", {"-x", "f.hex", "-e", "2047k", "-d"}, 1, "tavrel: 2047k is not a number", true, "",
     passthrough},
    {"file_without_its_option", {"f.hex"}, 1, "tavrel: \"f.hex\" is not an option: a file to load follows -x\n", true,
     "", passthrough},
    {"word_after_the_file", {"-x", "f.hex", "extra"}, 1, "tavrel: \"extra\" is not an option", true, "", passthrough},
    {"verbosity_only", {"-v"}, 0, "tavrel: nothing to do: give -x with a file to load, or -d or -y to dump\n", false,
     "", passthrough},
    {"help_without_lp_cfg", {"-h"}, 1, "usage: tavrel [options]\n -x", true, "", "", "", false},
    {"version_without_lp_cfg", {"-V"}, 0, "", false, "tavrel: Version 2.2b10\n", "", "", false},
    {"file_cannot_be_opened", {"-x", "missing.hex"}, 1, "tavrel: can't open missing.hex: No such file or directory\n",
     false, "", passthrough},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Lines, TavrelLine, testing::ValuesIn(tavrel_lines),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
