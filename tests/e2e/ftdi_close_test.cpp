// After a run on an FTDI chip the target stays off for as long as the adapter
// stays plugged in: the simulated board's trace ends with supply, MCLR, clock
// and data at 0, whichever way lp_cfg wires them, once the program has closed
// the chip.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <tuple>
#include <vector>

#include "support/board_wirings.h"
#include "support/hex_record.h"
#include "support/pic_image.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/vcd_reader.h"

namespace {

using support::RunResult;
using support::ScratchDir;

struct Run {
    const char* name;
    const char* exe;
    const char* program;
    std::vector<std::string> args;
    std::string input;
    bool writes;  // may change the chip
};

void PrintTo(const Run& r, std::ostream* os) { *os << r.name; }

struct Wiring {
    const char* name;
    std::string lp_cfg;
};

void PrintTo(const Wiring& w, std::ostream* os) { *os << w.name; }

const std::string erased_pic = support::erased_pic_image();

class FtdiRunEnd : public testing::TestWithParam<std::tuple<Run, Wiring>> {};

TEST_P(FtdiRunEnd, LeavesTheTargetOff)
{
    const auto& [run, wiring] = GetParam();
    ScratchDir dir;
    dir.write("lp_cfg", wiring.lp_cfg);
    dir.write("board", "chip = 16f84\nimage = chip.img\ntrace = lines.vcd\n");
    dir.write("chip.img", erased_pic);
    dir.write("f.hex", support::hex_record(2, 0, 0, "1234") + ":00000001FF\n");
    RunResult r = support::run_program({run.exe, run.program, run.args, dir.path(), run.input});
    ASSERT_EQ(r.status, 0) << r.err;
    if (!run.writes) {
        EXPECT_EQ(dir.read("chip.img"), erased_pic) << "a read wrote to the chip";
    }
    support::VcdChanges changes = support::read_vcd(dir.file("lines.vcd"));
    std::vector<int> power = support::levels(changes, "power");
    ASSERT_NE(std::find(power.begin(), power.end(), 1), power.end()) << "never powered";
    for (const char* line : {"power", "mclr", "clock", "data"}) {
        std::vector<int> levels = support::levels(changes, line);
        ASSERT_FALSE(levels.empty()) << line;
        EXPECT_EQ(levels.back(), 0) << line << " is left on";
    }
}

// clang-format off
const Run runs[] = {
    {"cobrin_programs", COBRIN_EXE, "cobrin", {"-x", "f.hex"}, "", true},
    {"lorrix_reads", LORRIX_EXE, "lorrix", {"-p"}, "", false},
    {"jig_quits", JIG_EXE, "jig", {}, "q\n", false},
};

// The README's wiring, on lines that are high while the chip is a serial port;
// a board whose supply and Vpp switches turn on with a low level; and one whose
// every line is inverted.
const Wiring wirings[] = {
    {"high_active", support::ftdi_lp_cfg},
    {"switches_low_active",
     "port = ftdi-sim:board\npower = !TXD\nmclr = !RXD\nclock = RTS\ndata = DTR\ndata_f = CTS\nclock_f = DSR\n"},
    {"all_inverted",
     "port = ftdi-sim:board\npower = !TXD\nmclr = !RXD\nclock = !RTS\ndata = !DTR\ndata_f = !CTS\nclock_f = !DSR\n"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Runs, FtdiRunEnd, testing::Combine(testing::ValuesIn(runs), testing::ValuesIn(wirings)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// A chip that stops sending its samples back mid-run (ftdi_silent_after): the
// run still ends with the target off, either once a second has passed without a
// sample, or at once on a signal that comes while the backend waits for them.
struct SilentChip {
    const char* name;
    int signal;  // 0: none
    int status;
    std::string err_ends;
};

void PrintTo(const SilentChip& c, std::ostream* os) { *os << c.name; }

class FtdiSilentChip : public testing::TestWithParam<SilentChip> {};

TEST_P(FtdiSilentChip, EndsTheRunWithTheTargetOff)
{
    const SilentChip& c = GetParam();
    ScratchDir dir;
    dir.write("lp_cfg", support::ftdi_lp_cfg);
    dir.write("board", "chip = 16f84\nimage = chip.img\ntrace = lines.vcd\nftdi_silent_after = 20000\n");
    dir.write("chip.img", erased_pic);
    // A whole program memory of 0x1234, far more than the chip answers for.
    std::string hex;
    for (unsigned at = 0; at < 2048; at += 16)
        hex += support::hex_record(16, at, 0, "34123412341234123412341234123412");
    dir.write("f.hex", hex + ":00000001FF\n");
    support::RunRequest request{COBRIN_EXE, "cobrin", {"-x", "f.hex"}, dir.path(), ""};
    if (c.signal) {
        // The chip falls silent within a few milliseconds of the start, and
        // the run would end on its own a second later. One that ignores the
        // signal is killed (SIGKILL, status 137), long before "minutes".
        request.interrupt =
            support::Interrupt{.signal = c.signal, .when_err_has = "", .after_ms = 300, .kill_after_ms = 20000};
    }
    RunResult r = support::run_program(request);
    EXPECT_EQ(r.status, c.status) << r.err;
    ASSERT_GE(r.err.size(), c.err_ends.size()) << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - c.err_ends.size()), c.err_ends) << r.err;
    support::VcdChanges changes = support::read_vcd(dir.file("lines.vcd"));
    for (const char* line : {"power", "mclr", "clock", "data"}) {
        std::vector<int> levels = support::levels(changes, line);
        ASSERT_FALSE(levels.empty()) << line;
        EXPECT_EQ(levels.back(), 0) << line << " is left on";
    }
}

const SilentChip silent_chips[] = {
    {"on_its_own", 0, 1,
     "samples and then nothing for a second (was the adapter unplugged, or is it no FT232R, FT2232 or FT232H? "
     "plug it in again and rerun)\n"},
    {"on_sigterm", SIGTERM, 128 + SIGTERM, "cobrin: interrupted: target powered down\n"},
    {"on_sigint", SIGINT, 128 + SIGINT, "cobrin: interrupted: target powered down\n"},
};

INSTANTIATE_TEST_SUITE_P(Endings, FtdiSilentChip, testing::ValuesIn(silent_chips),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The other programs meet the same silent chip: the port's failure ends the
// run with its own words, nothing read after it is written, the target is off.
TEST(FtdiSilentChipDump, LorrixWritesNothingAfterTheFailure)
{
    ScratchDir dir;
    dir.write("lp_cfg", support::ftdi_lp_cfg);
    dir.write("board", "chip = 16f84\nimage = chip.img\ntrace = lines.vcd\nftdi_silent_after = 20000\n");
    dir.write("chip.img", erased_pic);
    RunResult r = support::run_program({LORRIX_EXE, "lorrix", {"-a"}, dir.path(), ""});
    EXPECT_EQ(r.status, 1) << r.err;
    const std::string said =
        "(was the adapter unplugged, or is it no FT232R, FT2232 or FT232H? plug it in again and rerun)\n";
    ASSERT_GE(r.err.size(), said.size()) << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - said.size()), said) << r.err;
    EXPECT_EQ(r.out.find(":00000001FF"), std::string::npos) << "a dump cut short has no end record";
    support::VcdChanges changes = support::read_vcd(dir.file("lines.vcd"));
    for (const char* line : {"power", "mclr", "clock", "data"})
        EXPECT_EQ(support::levels(changes, line).back(), 0) << line << " is left on";
}

}  // namespace
