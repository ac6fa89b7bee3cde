// The bench console fed a script on standard input, against simulated boards.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/parallel_board.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/vcd_reader.h"

namespace {

using support::RunResult;
using support::ScratchDir;

const std::string& lp_cfg = support::parallel_lp_cfg;

const std::string help_common =
    "\n*** simple jig mode. enter:\n"
    "  p0 or p1  to turn power off or on\n"
    "  m0 or m1  to set MCLR low or high\n"
    "  c0 or c1  to set the clock input\n"
    "  cp [N]    clock puls (010), N+1 of them, N up to 10000\n"
    "  cack  [1|0]  send clock pulses until RB7 goes 1/0\n"
    "  cackr [1|0]  -\"- + read input\n"
    "  ewr A N1 [N2 ...]   write byte N1, N2,...  in addr A,A+1,...\n"
    "  erd A     read  byte from addr A\n"
    "  nrd       read  next byte\n"
    "  ewrs A    write single byte B \n"
    "  tx N1 [N2 ...] mm2-transmit bytes (0 to 255)\n"
    "  rx N      receive N bytes, N up to 256\n"
    "  d0 or d1  to set the data input\n"
    "  ver       cycle verbose flag (0->1->2->3->0)\n"
    "  r         to read the current clock & data sense lines\n";
const std::string help_end = "  q          quit program (or EOF)\n  h          this help\n";
const std::string help_pic = help_common +
                             "  d c       to clock c bits of d, lsb first, c 1 to 16\n"
                             "  .conf     to load configuration\n"
                             "  .read     to read program memory\n"
                             "  .next     to advance address\n"
                             "  .prog n   to program current cell with n\n" +
                             help_end;
const std::string help_i2c = help_common +
                             "  .ack       ack\n"
                             "  .stop      i2c_stop()\n"
                             "  .start     i2c_start()\n"
                             "  .read  N   read byte (ack=N)\n"
                             "  .write N   sendbyte(N)\n"
                             "  .ra N      read byte from address N\n"
                             "  .wa N  M   write byte M from address N\n" +
                             help_end;

class Jig : public testing::Test {
protected:
    // The script comes at once: the console's wait for each line is a person's
    // pause on the board all the same.
    RunResult jig(const std::string& board, const std::string& script)
    {
        return jig_with(board, {}, script);
    }
    RunResult jig_with(const std::string& board, std::vector<std::string> args, const std::string& script)
    {
        dir.write("lp_cfg", lp_cfg);
        dir.write("board", board);
        return support::run_program({JIG_EXE, "jig", std::move(args), dir.path(), script});
    }
    // What the console printed after its help text.
    static std::string after_help(const RunResult& r, const std::string& help)
    {
        EXPECT_EQ(r.out.substr(0, help.size()), help);
        return r.out.size() >= help.size() ? r.out.substr(help.size()) : "";
    }
    ScratchDir dir;
};

struct Case {
    const char* name;
    const char* board;
    std::string script;
    std::string out;  // after the help text
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class JigRuns : public Jig, public testing::WithParamInterface<Case> {};

TEST_P(JigRuns, PrintsWhatEachCommandDid)
{
    const Case& c = GetParam();
    RunResult r = jig(c.board, c.script);
    bool pic = std::string(c.board).find("24c") == std::string::npos;
    EXPECT_EQ(after_help(r, pic ? help_pic : help_i2c), c.out);
    EXPECT_EQ(r.status, 0);
}

const char* pic = "chip = 16f84\n";
const char* none = "chip = none\n";

// clang-format off
const Case cases[] = {
    {"lines", none, "p1\np\np7\nm1\nc1\nd1\nc0\nd0\nq\n",
     "power ON\npower OFF\npower ON\nmclr ON\nclock ON\ndata ON\nclock OFF\ndata OFF\n"},
    {"senses", none, "c1\nd1\nr\nc0\nd0\nr\n", "clock ON\ndata ON\nclock=1 data=1\nclock OFF\ndata OFF\nclock=0 data=0\n"},
    {"clock_pulses", none, "d1\ncp\ncp 0\n", "data ON\nclock=0 data=1\nclock=0 data=1\n"},
    {"wait_for_the_data_line", none, "cack 1\ncackr 1\n", "clock_cnt=1\nclock_cnt=1\n"},
    {"raw_bits", none, "5 3\n9 3\n0xffff 16\nx\n\n",
     "0x0005 (3 bits) => 0x0005\nextraneous bits!\n0xffff (16 bits) => 0xffff\n?\n?\n"},
    {"verbosity_cycle", none, "ver\nver\nver\nver\n", "verbose=2 on\nverbose=3 on\nverbose=0 off\nverbose=1 off\n"},
    {"delay", none, "del100\ndel 0x10\n", "delay loop for bits on rx/tx=100\ndelay loop for bits on rx/tx=16\n"},
    {"no_mm2_bytes", none, "rx 0\nrx\n", ""},
    {"ack_is_no_pic_command", pic, ".ack\n", "?\n"},
    {"prog_without_a_number", pic, ".prog\n.prog x\n", "?\n?\n"},
    {"help_again", pic, "help\n", help_pic},
    // Read up to their first letter, these ran with a number nobody typed.
    {"numbers_not_whole", none, "p1x\ncp 5x\ncp 0x3\nrx 1x\ntx 1,2x\ndel 1O\nerd 12abc\ncack 1x\n5 3x\n5 3 1\n",
     "?\n?\n?\n?\n?\n?\n?\n?\n?\n?\n"},
    {"prog_number_not_whole", pic, ".prog 0x12G4\n.prog 5 6\n", "?\n?\n"},
    {"bus_numbers_not_whole", "chip = 24c16\n", ".write 0xA0x\n.ra 1O\n.wa 1 2 3\n", "?\n?\n?\n"},
    {"nul_first_byte_ends", none, std::string("\0p1\n", 4), ""},
    {"end_of_input_ends", none, "p1", "power ON\n"},
    {"long_line_is_several_commands", none, "p1" + std::string(300, ' ') + "\n", "power ON\n?\n"},
    // Found by fuzzing: a shift by 32, an overflow, commands that ran for minutes;
    // each is answered at once.
    {"counts_and_values_out_of_bounds", none, "0 33\n0 0\ntx 2000000000\ntx 1 256\ncp 2000000000\nrx 1000000\n",
     "?\n?\n?\n?\n?\n?\n"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Scripts, JigRuns, testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// -T names the row the console's PIC commands take, as cobrin's -T does; a name
// in no row, or a part the device ID contradicts, is refused before the console.
TEST_F(Jig, ChipNamedByT)
{
    RunResult named = jig_with(pic, {"-T", "16f84"}, ".conf\nq\n");
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_NE(named.err.find("\nusing 16f84 (8) chip\n"), std::string::npos) << named.err;
    EXPECT_EQ(after_help(named, help_pic), "read 0x3fff\n");

    RunResult unknown = jig_with(pic, {"-T", "16f85"}, "q\n");
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err.rfind("jig: no chip is named 16f85: -T takes 1684, 1664, 2416, 2408, 2465, 0 to detect, or "
                                "a part's name: 16c84, ",
                                0),
              0u)
        << unknown.err;

    RunResult contradicted = jig_with(pic, {"-T", "16f84a"}, "q\n");
    EXPECT_EQ(contradicted.status, 1);
    EXPECT_EQ(contradicted.out, "");
    EXPECT_TRUE(contradicted.err.ends_with("jig: the chip in the socket is a chip without a device ID (0x2006 reads "
                                           "0x3FFF), not the PIC16F84A that -T names: nothing was written; name the "
                                           "part in the socket, or give -F to go on\n"))
        << contradicted.err;
    RunResult forced = jig_with(pic, {"-T", "16f84a", "-F"}, "q\n");
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(forced.err.find("going on as -F says\nusing 16f84a (9) chip\n"), std::string::npos) << forced.err;
}

TEST_F(Jig, LineCommandsReachTheBoardAtOnce)
{
    RunResult r = jig("chip = none\ntrace = lines.vcd\n", "p\np1\nm0\nm1\nd1\nd0\nq\n");
    ASSERT_EQ(r.status, 0);
    auto changes = support::read_vcd(dir.file("lines.vcd"));
    auto tail = [&](const char* line, std::size_t n) {
        std::vector<int> v = support::levels(changes, line);
        return std::vector<int>(v.end() - static_cast<long>(std::min(n, v.size())), v.end());
    };
    // Each command's level, then the shutdown's.
    EXPECT_EQ(tail("power", 3), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(tail("mclr", 3), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(tail("data_out", 2), (std::vector<int>{1, 0}));
}

TEST_F(Jig, I2cModeHelpAndCommands)
{
    RunResult r = jig("chip = 24c16\n",
                      ".start\n.write 0xA0\n.write 0x10\n.write 0x55\n.stop\n.ra 0x10\n.wa 0x20 0x77\n.ra 0x20\nq\n");
    EXPECT_EQ(after_help(r, help_i2c),
              "write(0xa0) ack=1\nwrite(0x10) ack=1\nwrite(0x55) ack=1\nread(0x0010)=0x0055\n"
              "write(0x0020)=0x0077\nread(0x0020)=0x0077\n");
}

TEST_F(Jig, PicModeProgramsAndReads)
{
    RunResult r = jig("chip = 16f84\nimage = chip.img\n",
                      "m0\nc0\nd0\nm1\n.prog 0x1234\n.next\n.prog 0x2345\nm0\nd0\nm1\n.read\n.next\n.read\n.conf\nq\n");
    // Entering programming mode again needs the data line low: every frame leaves it
    // high. The person's pause after m1 holds the lines low long enough for the chip.
    EXPECT_EQ(after_help(r, help_pic),
              "mclr OFF\nclock OFF\ndata OFF\nmclr ON\nmclr OFF\ndata OFF\nmclr ON\n"
              "read 0x1234\nread 0x2345\nread 0x3fff\n");
    std::ifstream image(dir.file("chip.img"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(image)), {});
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x34\x12\x45\x23", 4));
}

TEST_F(Jig, PassThroughWriteThenRead)
{
    RunResult r = jig("chip = passthrough\n", "ewr 0x20 1 2 3\nerd 0x20\nnrd\nnrd\nerd 16\nnrd\nnrd\nq\n");
    std::string out = after_help(r, help_pic);
    EXPECT_NE(out.find("set 0x1 clock_cnt=1\nset 0x2 clock_cnt=1\nset 0x3 clock_cnt="), std::string::npos) << out;
    EXPECT_NE(out.find("read=1 = 0x1  clock_cnt=1\nread addr=0x21: 2 = 0x2  clock_cnt=1\n"
                       "read addr=0x22: 3 = 0x3  clock_cnt=1\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("read=255 = 0xff  clock_cnt=1\nread addr=0x11: 255 = 0xff  clock_cnt=1\n"
                       "read addr=0x12: 255 = 0xff  clock_cnt=1\n"),
              std::string::npos)
        << out;
}

TEST_F(Jig, Mm2BytesComeBack)
{
    RunResult r = jig("chip = mm2\n", "m0\ntx 65\nrx 1\ntx 65 66\nrx 2\ntx\nrx 1\nq\n");
    EXPECT_EQ(after_help(r, help_pic),
              "mclr OFF\n"
              "send val=41 (17d)  0  1  0  1  1  1  1  1  0  1 \ngot 0x41\n"
              "send val=41 (17d)  0  1  0  1  1  1  1  1  0  1 \n"
              "send val=42 (17b)  0  1  0  1  1  1  1  0  1  1 \ngot 0x41\ngot 0x42\n"
              "send val=00 (1ff)  0  1  1  1  1  1  1  1  1  1 \ngot 0x00\n");
}

// A loopback that fails is the console's to look into; a board without the pins
// it needs is not, and the console never opens.
TEST(JigBoard, WithoutItsPinsEndsTheRun)
{
    ScratchDir dir;
    dir.write("lp_cfg", "port = sim:board\nbase = 0x378\npower = d0\nmclr = d1\nclock = d2\n");
    dir.write("board", "chip = 16f84\n");
    RunResult r = support::run_program({JIG_EXE, "jig", {}, dir.path(), "p1\nq\n"});
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(
        r.err.ends_with("Error: I need control over power, MCLR, clock, and data,\n"
                        "       and I need to be able to read data back.\n\n"
                        "Programmer is not responding, aborting.\n"))
        << r.err;
    EXPECT_EQ(r.status, 1);
}

}  // namespace
