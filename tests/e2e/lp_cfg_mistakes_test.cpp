// A mistake in lp_cfg ends every program that reads it with status 1 and one
// line naming the file, the line and what to write, before the board is opened:
// no self-test, nothing written to the chip.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "support/parallel_board.h"
#include "support/pic_image.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

using support::RunResult;
using support::ScratchDir;

struct Program {
    const char* exe;
    const char* name;
    std::vector<std::string> args;  // a run that would write the chip (or read it)
    const char* board;
    std::string input;
};

void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

const std::string blink = ":0A000000831686018312860A032886\n:00000001FF\n";

const Program programs[] = {
    {COBRIN_EXE, "cobrin", {"-x", "f.hex"}, "chip = 16f84\n", ""},
    {LORRIX_EXE, "lorrix", {"-a"}, "chip = 16f84\n", ""},
    {TAVREL_EXE, "tavrel", {"-x", "f.hex"}, "chip = passthrough\neeprom_image = behind.img\n", ""},
    {JIG_EXE, "jig", {}, "chip = 16f84\n", ".prog 5\nq\n"},
};

struct Mistake {
    const char* name;
    std::string lp_cfg;
    std::string says;  // the whole error stream, after "<program>: "
};

void PrintTo(const Mistake& m, std::ostream* os) { *os << m.name; }

// The parallel board's lp_cfg with one line changed.
std::string parallel_with(const std::string& line, const std::string& instead)
{
    std::string cfg = support::parallel_lp_cfg;
    return cfg.replace(cfg.find(line), line.size(), instead);
}

const std::string every_pin = "d0-d7, c0-c7, s0-s7, busy, ack, error, TxD, DTR, RTS, CTS, gpio0-gpio511, D0-D7";
const std::string register_pins_on_a_tty =
    "lp_cfg: power = d0, mclr = d1, clock = d2, data = d3, clock_f = ack, data_f = !busy cannot work through "
    "/dev/ttyS0: these are a parallel port's pins, and a serial port has only its modem lines: TxD, DTR and RTS to "
    "drive, CTS to read; for a parallel-port board write its device (\"port = /dev/parport0\"), for a serial one its "
    "pins (or uniprogIV, br870, br875)";

// clang-format off
const Mistake mistakes[] = {
    {"unknown_pin", parallel_with("~busy", "~bsy"),
     "lp_cfg line 7: unknown pin \"bsy\" for data_f (pins: " + every_pin + ")"},
    {"unknown_key", parallel_with("clock =", "clok ="),
     "lp_cfg line 5: unknown key \"clok\" (did you mean \"clock\"?)"},
    {"two_outputs_on_one_pin", parallel_with("mclr = d1", "mclr = d0"),
     "lp_cfg line 4: mclr = d0, the pin of power (line 3): two outputs on one pin drive against each other; wire "
     "each to a pin of its own"},
    {"sense_pin_on_an_output", parallel_with("data_f = ~busy", "data_f = d3"),
     "lp_cfg line 7: data_f = d3, the pin of data (line 6): a sense pin on an output's pin reads back what the host "
     "writes, not the target; wire it to a pin of its own (only data_f may share data's pin, on a gpio line)"},
    // It would replace the first port line and leave the run to fail on raw port I/O.
    {"port_without_value_later", parallel_with("power = d0", "port   # note\npower = d0"),
     "lp_cfg line 3: port has no value: write one after \"port =\", or delete the line"},
    {"register_pins_on_a_serial_port", parallel_with("port = sim:board\nbase = 0x378", "port = /dev/ttyS0\nbase = 0x3F8"),
     register_pins_on_a_tty},
    {"register_pins_on_a_com_base", parallel_with("port = sim:board\nbase = 0x378", "base = 0x3F8"),
     register_pins_on_a_tty},
    {"no_port_at_all", parallel_with("port = sim:board\nbase = 0x378\n", ""),
     "no port configured: lp_cfg has neither a \"port\" nor a \"base\" line (for example \"port = /dev/parport0\" "
     "or \"base = 0x378\")"},
};
// clang-format on

// A PIC's erased words (0x3FFF) and data bytes; the 24C16 behind one, erased.
const std::string erased_pic = support::erased_pic_image();
const std::string erased_eeprom(2048, '\xFF');

class LpCfgMistake : public testing::TestWithParam<std::tuple<Program, Mistake>> {};

TEST_P(LpCfgMistake, EndsTheRunBeforeTheBoardIsOpened)
{
    const auto& [program, mistake] = GetParam();
    ScratchDir dir;
    dir.write("lp_cfg", mistake.lp_cfg);
    dir.write("board", "image = chip.img\n" + std::string(program.board));
    dir.write("chip.img", erased_pic);
    dir.write("behind.img", erased_eeprom);
    dir.write("f.hex", blink);
    RunResult r = support::run_program({program.exe, program.name, program.args, dir.path(), program.input});
    EXPECT_EQ(r.err, std::string(program.name) + ": " + mistake.says + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(dir.read("chip.img"), erased_pic) << "the chip was written";
    EXPECT_EQ(dir.read("behind.img"), erased_eeprom) << "the 24C16 was written";
}

INSTANTIATE_TEST_SUITE_P(Programs, LpCfgMistake,
                         testing::Combine(testing::ValuesIn(programs), testing::ValuesIn(mistakes)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
