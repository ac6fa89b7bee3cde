// cobrin run as a user runs it: command lines that need no chip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

using support::RunResult;
using support::ScratchDir;

const std::string chips_there_are = "-T takes 1684, 1664, 2416, 2408, 2465, 0 to detect, or a part's name: 16c84, 16f83, 16f84, 16f84a, 16f627, 16f628, 16f627a, 16f628a, 16f648a, 12f629, 12f675, 16f630, 16f676, 16f873a, 16f874a, 16f876a, 16f877a, 16f870, 16f871, 16f872, 16f873, 16f874, 16f876, 16f877, 16f87, 16f88, 16f818, 16f819, 16f882, 16f883, 16f884, 16f886, 16f887";
const std::string usage_text =
    "Usage: cobrin [options]\n"
    "\t-x filename      read hex intel file & program\n"
    "\t-p filename      read pictools format file & program\n"
    "\t-e               erase the chip first, then program the file that follows\n"
    "\t                    (-e -x file) with the part's fastest cycle\n"
    "\t-P speed         apply power and run serial port at given speed\n"
    "\t-Q               remove power from the device\n"
    "\t-a               verify after programming each location\n"
    "\t-F               force program even if value is already correct\n"
    "\t-n               compare only: read the cells the file names, write none\n"
    "\t-i NN,NN,NN,NN   program ID locations (no spaces between numbers)\n"
    "\t-c NN            program fuses (decimal NNN, octal 0NNN, hex 0xNNN)\n"
    "\t-c NAME=VALUE,.. program fuses by name, any case: FOSC=HS,WDTE=OFF; others\n"
    "\t                    keep the file's or erased value; CONFIG2:... the 2nd word\n"
    "\t-C XX            program fuses, XX={CWULXHR}\n"
    "\t                    C=CodeProtext on, W=Watchdog on, U=PowerUp on\n"
    "\t                    OSC: L=LP, X=XT, H=HS, R=RC (16x84 parts only)\n"
    "\t-O               write a file's OSCCAL word and bandgap bits as they are\n"
    "\t-z\t\tfully clear the device (program & config)\n"
    "\t-zNN\t\t   EEPROM set to NN, NN must follow 'z' (no spaces)\n"
    "\t                    only affects 24cXX eeproms, not eeprom on PIC \n"
    "\t-T chip          select 'chip' : -1 0 1684 2408 2416 2465, or a part: 16f628a\n"
    "\t-v               be more verbose\n"
    "\t-V               print version\n"
    "\t-h               print this help message & exit\n";

const std::string board_cfg =
    "port = sim:board\nbase = 0x378\npower = d0\nmclr = d1\nclock = d2\ndata = d3\ndata_f = ~busy\n";

RunResult cobrin(const ScratchDir& dir, std::vector<std::string> args, std::string argv0 = "cobrin")
{
    return support::run_program({COBRIN_EXE, argv0, std::move(args), dir.path(), ""});
}

struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CobrinCli : public testing::TestWithParam<Case> {};

TEST_P(CobrinCli, PrintsAndExitsAsDocumented)
{
    const Case& c = GetParam();
    ScratchDir dir;
    dir.write("lp_cfg", board_cfg);
    dir.write("board", "chip = 16f84\n");
    RunResult r = cobrin(dir, c.args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
}

const std::string file_hint = "a file to program follows -x, -y or -p\n";
const std::string nothing_to_do =
    "cobrin: nothing to do: give -x, -y or -p with a file, or -i, -c, -C, -z, -Z, -T, -P or -Q\n";
const std::string pic_found = "\nno eeprom detected \nasuming 16x84 (1) chip\n";

// clang-format off
const Case cases[] = {
    {"no_arguments", {}, "", "cobrin: \n" + usage_text, 1},
    {"version", {"-V"}, "cobrin: Version 2.2b10\n", "", 0},
    {"help", {"-h"}, "", usage_text, 1},
    {"unknown_option", {"-q"}, "", "cobrin: unknown option \"q\"\n\n" + usage_text, 1},
    {"lone_dash", {"-"}, "", "cobrin: unknown option \"\n" + usage_text, 1},
    {"file_option_last", {"-x"}, "", "cobrin: unknown option \"x\"\n\n" + usage_text, 1},
    {"chip_list", {"-T", "-1"}, "", " chips: 1684 1664 2416 2408 2465\ncobrin: no chiptype requested \n", 0},
    {"chip_list_after_version", {"-V", "-T-1"}, "cobrin: Version 2.2b10\n",
     " chips: 1684 1664 2416 2408 2465\ncobrin: no chiptype requested \n", 0},
    {"chip_name_in_no_row", {"-T", "x"}, "", "cobrin: no chip is named x: " + chips_there_are + "\n" + usage_text, 1},
    {"chip_number_missing", {"-T", ""}, "", "cobrin: arglist ends abruptly\n\n" + usage_text, 1},
    {"word_that_is_not_an_option", {"foo", "-v"}, "", "cobrin: \"foo\" is not an option: " + file_hint + usage_text, 1},
    {"flags_need_no_chip", {"-a", "-F", "-v", "-v", "-v"}, "", nothing_to_do, 0},
    {"stray_word_before_later_errors", {"-V", "file", "-q"}, "",
     "cobrin: \"file\" is not an option: " + file_hint + usage_text, 1},
    {"fuses_letters_open_the_connection_first", {"-C", ""}, "",
     pic_found + "cobrin: arglist ends abruptly\n" + usage_text, 1},
    {"chip_selection_opens_the_connection", {"-T", "1684"}, "",
     "\nusing 16x84 (1) chip\nRead 0 cells, programmed 0\n", 0},
    // -e erases for the file that follows it; refused before the board is touched.
    {"erase_after_its_file", {"-x", "f.hex", "-e"}, "",
     "cobrin: -e erases the chip for the file that follows it, and no file follows: give -e before -x, -y or -p "
     "(cobrin -e -x file.hex)\n" + usage_text, 1},
    {"erase_before_another_option", {"-e", "-v", "-c", "0x3FFF", "-x", "f.hex"}, "",
     "cobrin: -e erases the chip for the file that follows it, but -c follows it: give -x, -y or -p right after -e "
     "(cobrin -e -x file.hex)\n" + usage_text, 1},
    {"erase_in_a_compare_only_run", {"-e", "-x", "f.hex", "-n"}, "",
     "cobrin: -e erases the chip, and -n compares only: with -n nothing is written; leave out one of them\n" +
         usage_text, 1},
    {"power_down", {"-Q"}, "", pic_found, 0},
    {"power_down_ends_the_run", {"-Q", "-q"}, "", pic_found, 0},
    // A parallel-port board has no UART to relay from: -P says so and the run goes on.
    {"relay_without_a_serial_port", {"-P", "9600", "-V"}, "cobrin: Version 2.2b10\n",
     pic_found + "\nusing 16x84 (1) chip\nSorry, no serial port connected\nRead 0 cells, programmed 0\n", 0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Runs, CobrinCli, testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CobrinConfig, MissingLpCfgEndsBeforeAnyOption)
{
    ScratchDir dir;
    RunResult r = cobrin(dir, {"-z"});
    EXPECT_EQ(r.out, "");
    // The two lines of a file that cannot be read, then where it was looked for.
    EXPECT_EQ(r.err.rfind("lp_cfg: No such file or directory\nerror reading cfg file lp_cfg\n"
                          "looked for it in ./lp_cfg, ",
                          0),
              0u)
        << r.err;
    EXPECT_NE(r.err.find("/pickwire/lp_cfg; an example to start from is "), std::string::npos) << r.err;
    EXPECT_EQ(r.status, 1);
}

// A mistake in lp_cfg ends the run before any option is looked at: the first
// one, with its line.
TEST(CobrinConfig, ConfigurationMistakesComeFirst)
{
    ScratchDir dir;
    dir.write("lp_cfg", "Power = c0\ndata = q\n");
    RunResult r = cobrin(dir, {"-v"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "cobrin: lp_cfg line 1: unknown key \"Power\" (did you mean \"power\"?)\n");
    EXPECT_EQ(r.status, 1);
}

TEST(CobrinConfig, FoundInTheProgramFolder)
{
    ScratchDir dir;
    dir.write("bin/lp_cfg", "Base = 1\n");
    dir.write("work/notes", "");
    std::string argv0 = dir.file("bin") + "/cobrin";
    RunResult r = support::run_program({COBRIN_EXE, argv0, {"-q"}, dir.file("work"), ""});
    EXPECT_EQ(r.err, "cobrin: " + dir.file("bin") + "/lp_cfg line 1: unknown key \"Base\" (did you mean \"base\"?)\n");
    EXPECT_EQ(r.status, 1);
}

// An installed program finds the user's lp_cfg in ~/.config/pickwire, or in
// $XDG_CONFIG_HOME/pickwire when that is set.
TEST(CobrinConfig, FoundInTheUsersConfigFolder)
{
    for (bool xdg : {false, true}) {
        ScratchDir dir;
        std::string folder = xdg ? dir.file("conf/pickwire") : dir.file("home/.config/pickwire");
        dir.write((xdg ? "conf/pickwire" : "home/.config/pickwire") + std::string("/lp_cfg"), "Base = 1\n");
        dir.write("work/notes", "");
        support::RunRequest request{COBRIN_EXE, "cobrin", {"-v"}, dir.file("work"), ""};
        request.env = {"HOME=" + dir.file("home"), xdg ? "XDG_CONFIG_HOME=" + dir.file("conf") : "XDG_CONFIG_HOME="};
        RunResult r = support::run_program(request);
        EXPECT_EQ(r.err, "cobrin: " + folder + "/lp_cfg line 1: unknown key \"Base\" (did you mean \"base\"?)\n")
            << xdg;
        EXPECT_EQ(r.status, 1);
    }
}

// An argument longer than any fixed buffer is quoted whole.
TEST(CobrinMessages, LongArgumentIsQuotedWhole)
{
    ScratchDir dir;
    dir.write("lp_cfg", board_cfg);
    std::string junk(300, 'j');
    RunResult r = cobrin(dir, {"-T", junk});
    EXPECT_EQ(r.err, "cobrin: no chip is named " + junk + ": " + chips_there_are + "\n" + usage_text);
    EXPECT_EQ(r.status, 1);
}

}  // namespace
