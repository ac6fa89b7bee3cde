// cobrin opening and closing the programmer connection on simulated boards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/parallel_board.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

using support::RunResult;
using support::ScratchDir;

const std::string& parallel_cfg = support::parallel_lp_cfg;

RunResult cobrin(const std::string& lp_cfg, const std::string& board, std::vector<std::string> args)
{
    ScratchDir dir;
    dir.write("lp_cfg", lp_cfg);
    dir.write("board", board);
    return support::run_program({COBRIN_EXE, "cobrin", std::move(args), dir.path(), ""});
}

struct Case {
    const char* name;
    std::string lp_cfg;
    const char* board;
    std::vector<std::string> args;
    std::string err;
    int status;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CobrinConnection : public testing::TestWithParam<Case> {};

TEST_P(CobrinConnection, OpensAndCloses)
{
    const Case& c = GetParam();
    RunResult r = cobrin(c.lp_cfg, c.board, c.args);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, c.status);
}

const std::string no_eeprom = "\nno eeprom detected \nasuming 16x84 (1) chip\n";
const std::string miswired =
    "Bad test results!\n  [data, clock]->[data_f, clock_f]: 00->00 01->01 10->00 11->01\n"
    "data_f stuck low?\n\nProgrammer is not responding, aborting.\n";

// clang-format off
const Case cases[] = {
    {"power_down", parallel_cfg, "chip = 16f84\n", {"-Q"}, no_eeprom, 0},
    {"pic_requested", parallel_cfg, "chip = 16f84\n", {"-T", "1684", "-Q"}, "\nusing 16x84 (1) chip\n", 0},
    {"24c16_requested", parallel_cfg, "chip = 24c16\n", {"-T", "2416", "-Q"},
     "\ndetected eeprom 24c16 \nusing 24c16 (3) chip\n", 0},
    {"24c16_found", parallel_cfg, "chip = 24c16\n", {"-Q"}, "\ndetected eeprom 24c16 \nusing 24c16 (3) chip\n", 0},
    {"chip_selected_twice", parallel_cfg, "chip = 16f84\n", {"-T", "1684", "-T", "1664"},
     "\nusing 16x84 (1) chip\nRead 0 cells, programmed 0\n", 0},
    {"uniprog_serial_board", "port = sim:board\nbase = 0x3F8\nuniprogIV\n", "chip = 16f84\n", {"-Q"}, no_eeprom, 0},
    {"br875_serial_board", "port = sim:board\nbase = 0x3F8\nbr875\n", "chip = 16f84\n", {"-Q"}, no_eeprom, 0},
    {"missing_pin", "port = sim:board\nbase = 0x378\npower = d0\nmclr = d1\nclock = d2\n", "", {"-Q"},
     "Error: I need control over power, MCLR, clock, and data,\n       and I need to be able to read data back.\n"
     "\nProgrammer is not responding, aborting.\n",
     1},
    // A sense line stuck low would also read every acknowledge as given, and the run
    // would go on with a phantom 24C16.
    {"miswired_board_ends_the_run", parallel_cfg, "data_f = 0\n", {"-Q"}, miswired, 1},
    // Each way into the connection ends there, before the chip or the relay is touched.
    {"miswired_board_ends_a_chip_choice", parallel_cfg, "data_f = 0\n", {"-T", "1684", "-Q"}, miswired, 1},
    {"miswired_board_ends_an_erase", parallel_cfg, "data_f = 0\n", {"-z"}, miswired, 1},
    {"miswired_board_ends_the_serial_relay", parallel_cfg, "data_f = 0\n", {"-P", "9600"}, miswired, 1},
    {"missing_board_file", "port = sim:nowhere\n", "", {"-Q"},
     "cobrin: cannot read the board file nowhere named by \"port = sim:...\" in lp_cfg\n", 1},
    // No machine has a chip of this VID:PID: the run ends as on one without any FTDI chip.
    {"no_ftdi_chip", "port = ftdi:ffff:fffe\npower = TXD\nmclr = RXD\nclock = RTS\ndata = DTR\ndata_f = CTS\n", "",
     {"-Q"},
     "cobrin: no FTDI chip found for \"ftdi:ffff:fffe\" (USB ffff:fffe): is the adapter plugged in? \"lsusb\" lists "
     "the USB devices with their VID:PID; write the one of yours in lp_cfg as \"port = ftdi:VID:PID\"\n",
     1},
    // Refused as lp_cfg is read, the port never opened: pins the port does not have.
    {"parallel_pins_on_an_ftdi_chip", "port = ftdi\npower = d0\nmclr = RXD\nclock = RTS\ndata = DTR\n"
     "data_f = ~busy\n", "", {"-Q"},
     "cobrin: lp_cfg: power = d0, data_f = !busy cannot work through \"port = ftdi\": an FTDI chip has only its "
     "bit-bang pins, D0-D7 (on an FT232R TXD RXD RTS CTS DTR DSR DCD RI); name the pins the board's lines are wired "
     "to\n",
     1},
    {"ftdi_pins_on_a_tty", "port = /dev/ttyUSB0\nbase = 0x3F8\npower = TXD\nmclr = D1\nclock = RTS\ndata = DTR\n"
     "data_f = CTS\n", "", {"-Q"},
     "cobrin: lp_cfg: power = D0, mclr = D1 cannot work through /dev/ttyUSB0: these are an FTDI chip's bit-bang "
     "pins; for a board on one, write \"port = ftdi\" (or \"port = ftdi:VID:PID\")\n",
     1},
    // Refused as lp_cfg is read: the port is never opened (that would say "cannot open /dev/parport0").
    {"gpio_lines_on_a_parallel_port", "port = /dev/parport0\npower = gpio4\nmclr = d1\nclock = !gpio27\n", "", {"-Q"},
     "cobrin: lp_cfg: power = gpio4, clock = !gpio27 cannot work through /dev/parport0: these are a gpiochip's "
     "lines; write its device (\"port = /dev/gpiochip0\", gpiodetect lists them), or the port's own pins\n",
     1},
    {"register_pins_on_a_gpiochip", "port = /dev/gpiochip0\npower = gpio4\nmclr = !c1\ndata_f = ~busy\n", "", {"-Q"},
     "cobrin: lp_cfg: mclr = !c1, data_f = !busy cannot work through /dev/gpiochip0: a gpiochip has only its "
     "lines; name the line each is wired to as gpioN (gpioinfo lists them)\n",
     1},
    // gpio lines and FTDI pins share the lines slot: each kind is refused off its port.
    {"ftdi_pins_on_a_gpiochip", "port = /dev/gpiochip0\npower = D0\nmclr = !D1\n", "", {"-Q"},
     "cobrin: lp_cfg: power = D0, mclr = !D1 cannot work through /dev/gpiochip0: these are an FTDI chip's bit-bang "
     "pins; for a board on one, write \"port = ftdi\" (or \"port = ftdi:VID:PID\")\n",
     1},
    {"gpio_lines_on_an_ftdi_chip", "port = ftdi\npower = gpio4\nmclr = gpio17\n", "", {"-Q"},
     "cobrin: lp_cfg: power = gpio4, mclr = gpio17 cannot work through \"port = ftdi\": these are a gpiochip's "
     "lines; write its device (\"port = /dev/gpiochip0\", gpiodetect lists them), or the port's own pins\n",
     1},
    {"gpio_lines_and_ftdi_pins_mixed", "port = sim:board\npower = gpio4\nmclr = D1\n", "", {"-Q"},
     "cobrin: lp_cfg: power = gpio4, mclr = D1 mix gpio lines and an FTDI chip's pins; a board is wired to one or "
     "the other\n",
     1},
    {"ppdev_cannot_reach_c4_to_c7", "port = /dev/parport0\nbase = 0x378\npower = d0\nmclr = c5\nclock = d2\n"
     "data = d3\ndata_f = ~busy\n", "", {"-Q"},
     "cobrin: lp_cfg: mclr = c5 cannot work through /dev/parport0: through ppdev the kernel's parallel-port driver "
     "writes and reads only c0-c3 of the control register (it drops c4, c6 and c7, and c5 turns the data lines "
     "d0-d7 into inputs); wire the board's line to one of d0-d7 or c0-c3 and change lp_cfg to match, or write "
     "\"port = io\" for raw port access (root only)\n",
     1},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Boards, CobrinConnection, testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The real libgpiod on a machine without that chip: the chip, the reason and
// what to do (which chips there are depends on the machine).
TEST(CobrinConnection, MissingGpiochipIsRefused)
{
    RunResult r = cobrin("port = /dev/gpiochip99\npower = gpio4\nmclr = gpio17\nclock = gpio27\ndata = gpio22\n"
                         "data_f = gpio23\n",
                         "", {"-Q"});
    EXPECT_EQ(r.err.rfind("cobrin: cannot open /dev/gpiochip99: no such gpiochip (No such file or directory); ", 0),
              0u)
        << r.err;
    EXPECT_NE(r.err.find("gpiodetect"), std::string::npos) << r.err;
    EXPECT_EQ(r.status, 1);
}

TEST(CobrinConnectionVerbose, DumpsThePinsAndTracesTheOpening)
{
    RunResult r = cobrin(parallel_cfg, "chip = 16f84\n", {"-v", "-v", "-Q"});
    EXPECT_EQ(r.err,
              "base = 0x378\n"
              "loop = 0xffff\n"
              "no_power_C4C8 = 0x000\n"
              "uniprogIV = not selected\n"
              "br875 = not selected\n"
              "br870 = not selected\n"
              "power = data bit 0\n"
              "mclr = data bit 1\n"
              "clock = data bit 2\n"
              "data = data bit 3\n"
              "clock_f = status bit 6\n"
              "data_f = status bit 7 inverted\n"
              "testing cpu...\n detected cpu>=80486\n..\n"
              "..\nCharging capacitor (2 sec.)...\n..\n"  // Vpp first, until the chip is known
              "[testing loopback   ..\n..\n..\n..\n  ]\n"  // and the device ID read, Vpp first
              "i2c_start()\n a0- \nno eeprom detected "
              "..\nCharging capacitor (2 sec.)...\n..\n..\n"  // then supply first
              "\nasuming 16x84 (1) chip\n"
              "..\nCharging capacitor (2 sec.)...\n..\n..\n"
              "...closing\n..\n");
    EXPECT_EQ(r.out.rfind(" 100ns delay: loop count=12\n", 0), 0u);
    EXPECT_EQ(r.status, 0);
}

}  // namespace
