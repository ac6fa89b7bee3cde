// pickline run as a user runs it, on simulated boards whose chips are taken
// out and put in at set board times: the chips, the log, the counter.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/pic_image.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

using support::RunResult;
using support::ScratchDir;

const std::string blink_hex =
    ":0A000000831686018312860A032886\n:084000000100020003000400AE\n:02400E00F13F80\n"
    ":084200001200340041004200ED\n:00000001FF\n";

// A board's chip changes: chip 1 in at the start, each taken out after 3 s and
// the next put in half a second later; `chips` of them.
std::string board_file(const std::string& name, int chips, const std::string& extra = "")
{
    std::string changes;
    int t = 3000;
    for (int n = 2; n <= chips; ++n, t += 3500)
        changes += " " + std::to_string(t) + ":- " + std::to_string(t + 500) + ":" + name + std::to_string(n) + ".img";
    return "chip = 16f84a\nimage = " + name + "1.img\nchip_changes =" + changes + " " + std::to_string(t) + ":-\n" +
           extra;
}

// The board's port: the parallel board, or the same lines on an FT232R's or a
// gpiochip's pins (the real FTDI and GPIO backends on their fakes).
enum class Port { parallel, ftdi, gpio };

std::string lp_cfg(const std::string& board, Port port = Port::parallel)
{
    const std::string times = "charge_ms = 50\npower_off_ms = 10\n";
    switch (port) {
    case Port::ftdi:
        return "port = ftdi-sim:" + board +
               "\npower = TXD\nmclr = RXD\nclock = RTS\ndata = DTR\ndata_f = CTS\nclock_f = DSR\n" + times;
    case Port::gpio:
        return "port = gpio-sim:" + board +
               "\npower = gpio4\nmclr = gpio17\nclock = gpio27\ndata = gpio22\ndata_f = gpio23\nclock_f = gpio24\n" +
               times;
    default:
        return "port = sim:" + board +
               "\nbase = 0x378\npower = d0\nmclr = d1\nclock = d2\ndata = d3\ndata_f = ~busy\nclock_f = ack\n" + times;
    }
}

struct Line {
    ScratchDir dir;
    explicit Line(const std::string& boards, const std::string& job_extra =
                                                 "serial = ids\nserial_start = 1000\n"
                                                 "serial_format = bcd\ncounter = line.count\n")
    {
        dir.write("blink.hex", blink_hex);
        dir.write("job.txt",
                  "image = blink.hex\nchip = 16f84a\nlog = line.jsonl\nboards = " + boards + "\n" + job_extra);
    }
    void board(const std::string& name, int chips, const std::string& extra = "", Port port = Port::parallel)
    {
        dir.write("lp_cfg." + name, lp_cfg("board." + name, port));
        dir.write("board." + name, board_file(name, chips, extra));
    }
    RunResult run(std::vector<std::string> args, std::optional<support::Interrupt> stop = std::nullopt)
    {
        args.push_back("job.txt");
        return support::run_program({PICKLINE_EXE, "pickline", args, dir.path(), "", 0, stop});
    }
    std::vector<std::string> log() const
    {
        std::vector<std::string> lines;
        std::ifstream in(dir.file("line.jsonl"));
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    }
};

std::string field(const std::string& line, const std::string& name)
{
    std::smatch m;
    std::regex re("\"" + name + "\":(\"[^\"]*\"|[^,}]*)");
    return std::regex_search(line, m, re) ? m[1].str() : "";
}

// The serial number in a chip's ID words: two BCD digits a word.
unsigned bcd_ids(const support::PicImageFile& image)
{
    unsigned n = 0;
    for (unsigned a = 0x2000; a < 0x2004; ++a) {
        unsigned w = image.at(a);
        n = n * 100 + (w >> 4 & 0xF) * 10 + (w & 0xF);
    }
    return n;
}

class PicklinePorts : public testing::TestWithParam<Port> {};

TEST_P(PicklinePorts, TenChipsOnTwoBoardsGetTenSerialNumbers)
{
    Line line("lp_cfg.a lp_cfg.b");
    line.board("a", 5);
    line.board("b", 5, "", GetParam());
    RunResult r = line.run({"--count", "10"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("pickline: done 10, failed 0, next serial 1010; every board powered down"), std::string::npos)
        << r.err;
    std::vector<std::string> log = line.log();
    ASSERT_EQ(log.size(), 10u);
    std::set<std::string> logged;
    for (const std::string& l : log) {
        EXPECT_EQ(field(l, "result"), "\"ok\"") << l;
        logged.insert(field(l, "serial"));
    }
    EXPECT_EQ(logged.size(), 10u);
    std::set<unsigned> in_chips;
    for (const char* b : {"a", "b"})
        for (int n = 1; n <= 5; ++n)
            in_chips.insert(bcd_ids(support::PicImageFile(line.dir.file(std::string(b) + std::to_string(n) + ".img"))));
    std::set<unsigned> expected;
    for (unsigned s = 1000; s < 1010; ++s)
        expected.insert(s);
    EXPECT_EQ(in_chips, expected);
    EXPECT_EQ(line.dir.read("line.count"), "1010\n");
}

std::string second_board(const testing::TestParamInfo<Port>& p)
{
    const char* names[] = {"parallel_and_parallel", "parallel_and_ftdi", "parallel_and_gpio"};
    return names[static_cast<int>(p.param)];
}

INSTANTIATE_TEST_SUITE_P(Boards, PicklinePorts, testing::Values(Port::parallel, Port::ftdi, Port::gpio), second_board);

// A board that cannot be opened stops with its message; the other goes on.
TEST(Pickline, ABoardThatFailsStopsAloneAndTheOtherGoesOn)
{
    struct Case {
        const char* name;
        std::string lp_cfg_b;
        const char* said;
    };
    const Case cases[] = {
        {"no board file", lp_cfg("no-such-board"), "no-such-board"},
        {"the same port twice", lp_cfg("board.a"), "lp_cfg.b"},
    };
    for (const Case& c : cases) {
        Line line("lp_cfg.a lp_cfg.b");
        line.board("a", 3);
        line.dir.write("lp_cfg.b", c.lp_cfg_b);
        RunResult r = line.run({"--count", "3"});
        EXPECT_EQ(r.status, 1) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find("pickline: done 3, failed 0, next serial 1003"), std::string::npos)
            << c.name << ": " << r.err;
        EXPECT_EQ(line.log().size(), 3u) << c.name;
    }
}

// Ctrl-C while the boards wait: the summary, every board powered down.
TEST(Pickline, CtrlCStopsTheLineWithItsSummary)
{
    Line line("lp_cfg.a");
    line.board("a", 2);
    RunResult r = line.run({}, support::Interrupt{SIGINT, "(done 2, failed 0"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("pickline: stopping after the chips in progress"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("pickline: done 2, failed 0, next serial 1002; every board powered down"), std::string::npos)
        << r.err;
}

// Killed at any moment, then run again: no number is handed out twice, and the
// counter is past every number handed out.
TEST(Pickline, KilledAnywhereAndRunAgainHandsOutNoNumberTwice)
{
    // Before the first chip, and while the ID words of the chips with serial
    // numbers 1001, 1003 and 1006 go in (two BCD digits a word): a moment later.
    struct Moment {
        const char* when_err_has;
        int then_us;
    };
    const Moment moments[] = {
        {"a line per chip", 0}, {"want 0x0001", 0}, {"want 0x0003", 300}, {"want 0x0006", 1000}, {"want 0x0006", 3000},
    };
    for (const Moment& m : moments) {
        Line line("lp_cfg.a lp_cfg.b");
        line.board("a", 5);
        line.board("b", 5);
        line.run({}, support::Interrupt{SIGKILL, m.when_err_has, 0, m.then_us});
        RunResult again = line.run({"--count", "4"});
        ASSERT_EQ(again.status, 0) << m.when_err_has << ": " << again.err;
        std::set<unsigned long> seen;
        unsigned long highest = 0;
        for (const std::string& l : line.log()) {
            unsigned long s = std::stoul(field(l, "serial"));
            EXPECT_TRUE(seen.insert(s).second) << m.when_err_has << ": " << s << " twice";
            highest = std::max(highest, s);
        }
        EXPECT_GT(std::stoul(line.dir.read("line.count")), highest) << m.when_err_has;
    }
}

TEST(Pickline, AChipThatFailsIsLoggedAndItsNumberIsNotGivenAgain)
{
    Line line("lp_cfg.a");
    line.board("a", 2, "worn = 0x2001\n");  // the second ID word keeps its old value
    RunResult r = line.run({"--count", "2"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> log = line.log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(field(log[0], "result"), "\"verify failed\"");
    EXPECT_NE(log[0].find("\"failed_cells\":[{\"address\":8193,\"want\":0,\"have\":16383}]"), std::string::npos)
        << log[0];
    EXPECT_EQ(field(log[0], "serial"), "1000");
    EXPECT_EQ(field(log[1], "serial"), "1001");
    EXPECT_EQ(line.dir.read("line.count"), "1002\n");
}

// Without the erase a protected chip cannot take the image: found before it
// is handed a number.
TEST(Pickline, AProtectedChipIsLoggedWithoutANumberWhenTheJobDoesNotErase)
{
    Line line("lp_cfg.a", "erase = no\nserial = ids\nserial_start = 1000\ncounter = line.count\n");
    line.board("a", 1, "protect = 1\n");
    RunResult r = line.run({"--once"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("lp_cfg.a: protected: the chip is code-protected"), std::string::npos) << r.err;
    std::vector<std::string> log = line.log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(field(log[0], "result"), "\"protected\"");
    EXPECT_EQ(field(log[0], "serial"), "null");
    EXPECT_EQ(line.dir.read("line.count"), "");
}

TEST(Pickline, OnceEndsWithCobrinsStatuses)
{
    Line line("lp_cfg.a");
    line.board("a", 1);
    RunResult ok = line.run({"--once"});
    EXPECT_EQ(ok.status, 0) << ok.err;
    line.dir.write("board.a", "chip = none\n");
    RunResult none = line.run({"--once"});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("lp_cfg.a: no chip: the socket is empty"), std::string::npos) << none.err;
    std::vector<std::string> log = line.log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(field(log[1], "serial"), "null");  // a number goes to a chip only
    EXPECT_EQ(line.dir.read("line.count"), "1001\n");
}

TEST(Pickline, AnImageThatUsesTheSerialsPlaceIsRefusedBeforeAnyBoardOpens)
{
    Line line("lp_cfg.a", "serial = retlw 0x0004\ncounter = line.count\n");
    line.board("a", 1);
    RunResult r = line.run({"--once"});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("0x0004"), std::string::npos) << r.err;
    EXPECT_EQ(line.dir.read("line.jsonl"), "");
    EXPECT_FALSE(support::PicImageFile(line.dir.file("a1.img")).present());
}

}  // namespace
