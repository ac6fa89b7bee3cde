// cobrin -P on simulated serial-port boards: what the target sends (the board
// file's serial_in) shows on the error stream until a signal ends the run.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

using support::RunResult;
using support::ScratchDir;

// uniprogIV on COM1: supply and MCLR on TxD, data on DTR, clock on RTS, data read on CTS.
const std::string uniprog_cfg = "port = sim:board\nbase = 0x3F8\nuniprogIV\n";
// The connection is opened twice: by -P, then by the relay's reset.
const std::string opened = "\nno eeprom detected \nasuming 16x84 (1) chip\n\nusing 16x84 (1) chip\n";
const std::string stopped = "cobrin: serial relay stopped; target powered down\n";
// With -v the delays name the processor class first.
const std::string opened_verbose = "detected cpu>=80486\n" + opened;

struct Relay {
    std::vector<std::string> args;
    std::string serial_in;
    std::string stop_when;  // the text that shows the relay at work; empty: runs to its end
    std::string lp_cfg = uniprog_cfg;
    std::string board_extra = "";
    int signal = SIGINT;
};

RunResult run(const Relay& relay, ScratchDir& dir)
{
    dir.write("lp_cfg", relay.lp_cfg);
    dir.write("board", "chip = 16f84\nserial_in = rx.bin\n" + relay.board_extra);
    dir.write("rx.bin", relay.serial_in);
    support::RunRequest request{COBRIN_EXE, "cobrin", relay.args, dir.path(), ""};
    if (!relay.stop_when.empty())
        request.interrupt = support::Interrupt{relay.signal, relay.stop_when};
    return support::run_program(request);
}

RunResult run(const Relay& relay)
{
    ScratchDir dir;
    return run(relay, dir);
}

struct RefusedSpeed {
    const char* name;
    const char* speed;
    const char* line;
};

void PrintTo(const RefusedSpeed& c, std::ostream* os) { *os << c.name; }

class CobrinRelayRefuses : public testing::TestWithParam<RefusedSpeed> {};

// The relay comes back and the run ends as usual.
TEST_P(CobrinRelayRefuses, SpeedsWithoutADivisor)
{
    RunResult r = run({{"-P", GetParam().speed}, "A", ""});
    EXPECT_EQ(r.err, opened + GetParam().line + "sorry, unsupported speed\nRead 0 cells, programmed 0\n");
    EXPECT_EQ(r.status, 0);
}

const RefusedSpeed refused_speeds[] = {
    {"one_needs_a_divisor_above_65535", "1", "Serial port at 1 baud (0xc200)\n"},
    {"115200_arrives_cut_to_16_bits", "115200", "Serial port at -15872 baud (0xfff9)\n"},
    {"zero", "0", "Serial port at 0 baud (0x0000)\n"},
};

INSTANTIATE_TEST_SUITE_P(Speeds, CobrinRelayRefuses, testing::ValuesIn(refused_speeds),
                         [](const auto& info) { return std::string(info.param.name); });

struct AcceptedSpeed {
    const char* speed;
    const char* divisor;
};

void PrintTo(const AcceptedSpeed& c, std::ostream* os) { *os << c.speed; }

class CobrinRelayRuns : public testing::TestWithParam<AcceptedSpeed> {};

TEST_P(CobrinRelayRuns, AtTheSpeedsOfTheTable)
{
    std::string line = std::string("Serial port at ") + GetParam().speed + " baud (" + GetParam().divisor + ")\n";
    RunResult r = run({{"-P", GetParam().speed}, "A", line + "A"});
    EXPECT_EQ(r.err, opened + line + "A\n" + stopped);
    EXPECT_EQ(r.status, 0);
}

const AcceptedSpeed accepted_speeds[] = {
    {"19200", "0x0006"}, {"9600", "0x000c"}, {"2400", "0x0030"}, {"300", "0x0180"},
    {"110", "0x0417"},   {"2", "0xe100"},    {"1000", "0x0073"},
};

INSTANTIATE_TEST_SUITE_P(Speeds, CobrinRelayRuns, testing::ValuesIn(accepted_speeds),
                         [](const auto& info) { return std::string("speed_") + info.param.speed; });

struct Bytes {
    const char* name;
    bool verbose;
    std::string serial_in;
    std::string shown;  // what follows the "Serial port at" line
};

void PrintTo(const Bytes& c, std::ostream* os) { *os << c.name; }

class CobrinRelayShows : public testing::TestWithParam<Bytes> {};

TEST_P(CobrinRelayShows, EachByteAsItArrives)
{
    const Bytes& c = GetParam();
    std::vector<std::string> args = {"-P", "9600"};
    if (c.verbose)
        args.insert(args.begin(), "-v");
    RunResult r = run({args, c.serial_in, "(0x000c)\n" + c.shown});
    std::string closing = c.verbose ? "...closing\n" : "";
    std::string line_end = c.shown.back() == '\n' ? "" : "\n";
    EXPECT_EQ(r.err, (c.verbose ? opened_verbose : opened) + "Serial port at 9600 baud (0x000c)\n" + c.shown +
                         line_end + closing + stopped);
    EXPECT_EQ(r.status, 0);
}

const Bytes bytes[] = {
    {"letter_a", false, "A", "A"},
    // Count right-aligned in six places, line status read after the byte, byte, letter.
    {"letter_a_verbose", true, "A", "rx [     1] [0x60] 0x41 A\n"},
    {"zero_shows_nothing", false, std::string("\0B", 2), "B"},
    {"zero_verbose_ends_in_an_empty_text", true, std::string("\0B", 2),
     "rx [     1] [0x60] 0x00 \nrx [     2] [0x60] 0x42 B\n"},
    {"percent_signs_are_written_as_they_are", false, "%s%n", "%s%n"},
    {"percent_verbose", true, "%", "rx [     1] [0x60] 0x25 %\n"},
    {"control_bytes_but_cr_lf_bs_tab_show_nothing", false, "\x1f\x80\xff\r\n\b\t\x7f~ Z", "\r\n\b\t\x7f~ Z"},
    {"no_extra_line_after_a_line_end", false, "ok\n", "ok\n"},
};

INSTANTIATE_TEST_SUITE_P(Bytes, CobrinRelayShows, testing::ValuesIn(bytes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CobrinRelay, TheCountWrapsAtTheByte32768)
{
    RunResult r = run({{"-v", "-P", "32767"}, std::string(32768 + 2048, 'x'), "rx [-32768]"});
    EXPECT_EQ(r.err.rfind(opened_verbose + "Serial port at 32767 baud (0x0003)\nrx [     1] [0x60] 0x78 x\n", 0), 0u);
    EXPECT_NE(r.err.find("rx [ 32767] [0x60] 0x78 x\nrx [-32768] [0x60] 0x78 x\n"), std::string::npos);
    EXPECT_EQ(r.status, 0);
}

// The power line's levels in a VCD trace, in time order.
std::vector<char> power_levels(const std::string& vcd_path)
{
    std::ifstream vcd(vcd_path);
    std::string line, code;
    std::vector<char> levels;
    while (std::getline(vcd, line)) {
        std::istringstream words(line);
        std::string var, wire, width, id, name;
        if (words >> var >> wire >> width >> id >> name && var == "$var" && name == "power")
            code = id;
        else if (!code.empty() && line.size() == 1 + code.size() && line.substr(1) == code)
            levels.push_back(line[0]);
    }
    return levels;
}

class CobrinRelayStops : public testing::TestWithParam<int> {};

// A board that takes its supply from DTR, which the relay's modem-control
// write keeps on: the target runs while it relays, and is off at the end.
TEST_P(CobrinRelayStops, OnASignalWithTheTargetPoweredDown)
{
    ScratchDir dir;
    Relay relay{{"-v", "-P", "9600"}, "A", "0x41 A\n"};
    relay.lp_cfg = "port = sim:board\nbase = 0x3F8\npower = DTR\nmclr = DTR\nclock = RTS\ndata = TxD\ndata_f = CTS\n";
    relay.board_extra = "trace = lines.vcd\n";
    relay.signal = GetParam();
    RunResult r = run(relay, dir);
    EXPECT_EQ(r.err,
              opened_verbose + "Serial port at 9600 baud (0x000c)\nrx [     1] [0x60] 0x41 A\n...closing\n" + stopped);
    EXPECT_EQ(r.status, 0);
    std::vector<char> power = power_levels(dir.file("lines.vcd"));
    ASSERT_GE(power.size(), 2u);
    EXPECT_EQ(std::string(power.end() - 2, power.end()), "10") << "on while relaying, then off";
}

INSTANTIATE_TEST_SUITE_P(Signals, CobrinRelayStops, testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return std::string(info.param == SIGINT ? "sigint" : "sigterm"); });

TEST(CobrinRelay, APortThatCannotBeOpenedEndsTheRunWithStatus1)
{
    RunResult r = run({{"-P", "9600"}, "", "", "base = 0x3F8\nport = /dev/ttyNoSuchPort\nuniprogIV\n"});
    EXPECT_EQ(r.err.rfind("cobrin: cannot open /dev/ttyNoSuchPort: no such device (No such file or directory); ", 0),
              0u);
    EXPECT_EQ(r.status, 1);
}

}  // namespace
