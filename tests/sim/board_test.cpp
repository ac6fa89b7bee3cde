#include "sim/board.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "sim/pic14.h"
#include "support/board_host.h"

namespace {

using sim::Board;
using sim::WireEvent;
using support::BoardFixture;
using support::BoardHost;
using Kind = WireEvent::Kind;

constexpr std::uint16_t load_program = 0x02, read_program = 0x04, increment = 0x06, begin_programming = 0x08;

// Programs one word at the address counter and waits out the cycle on the board's clock.
void program_word(Board& board, BoardHost& host, std::uint16_t word)
{
    host.load(load_program, word);
    host.command(begin_programming);
    board.wait_ms(10);
}

std::vector<std::pair<Kind, std::uint16_t>> events(const sim::WireLog& log)
{
    std::vector<std::pair<Kind, std::uint16_t>> got;
    for (const WireEvent& e : log)
        got.emplace_back(e.kind, e.value);
    return got;
}

TEST(Board, ProgramsAndReadsAPicByLineChanges)
{
    BoardFixture f;
    auto board = f.open("chip = 16f84\n");
    BoardHost host(*board);
    host.enter();
    program_word(*board, host, 0x1234);
    host.command(increment);
    program_word(*board, host, 0x3FFF & 0x0ABC);
    host.enter();  // back to address 0
    EXPECT_EQ(host.read(read_program), 0x1234);
    host.command(increment);
    EXPECT_EQ(host.read(read_program), 0x0ABC);
    EXPECT_EQ(events(board->wire_log()).front(), std::make_pair(Kind::pic_command, load_program));
}

// A product run never asks for the wire log: it stays empty, whatever the chip
// hears, until a test asks for it.
TEST(Board, KeepsTheWireLogOnlyOnceAskedFor)
{
    BoardFixture f;
    auto board = std::move(*f.try_open("chip = 16f84\n"));
    BoardHost host(*board);
    host.enter();
    program_word(*board, host, 0x1234);
    EXPECT_TRUE(board->wire_log().empty());
    board->record_wire();
    host.enter();
    EXPECT_EQ(host.read(read_program), 0x1234);
    EXPECT_EQ(events(board->wire_log()), (std::vector<std::pair<Kind, std::uint16_t>>{{Kind::pic_command, read_program},
                                                                                      {Kind::pic_read, 0x1234}}));
}

// The board has the eight registers from its base: an access anywhere else is a
// fault of the host's, never dropped in silence.
TEST(BoardDeathTest, AnAccessOutsideItsRegistersEndsTheRun)
{
    BoardFixture f;
    auto board = f.open("chip = 16f84\n");
    EXPECT_EXIT(board->out(support::base + 8, 1), testing::ExitedWithCode(1),
                "internal error: port 0x380 is none of the simulated board's registers \\(0x378-0x37f\\)");
    EXPECT_EXIT(board->in(support::base - 1), testing::ExitedWithCode(1), "port 0x377 is none of");
}

TEST(Board, ReadsWithoutAChipEchoWhatTheHostDrives)
{
    BoardFixture f;
    auto board = f.open("chip = none\n");
    BoardHost host(*board);
    host.enter();
    EXPECT_EQ(host.read(read_program), 0x3FFF);
    EXPECT_EQ(host.clock_bits(0x0000, 4), 0);
    EXPECT_TRUE(board->wire_log().empty());
}

TEST(Board, WritesAndReadsA24c16ByLineChanges)
{
    BoardFixture f;
    auto board = f.open("chip = 24c16\n");
    BoardHost host(*board);
    host.write(true, false, false, true);
    host.start();
    EXPECT_TRUE(host.send(0xA2));  // block 1
    EXPECT_TRUE(host.send(0x10));
    EXPECT_TRUE(host.send(0x55));
    EXPECT_TRUE(host.send(0xAA));
    host.stop();
    host.start();
    EXPECT_FALSE(host.send(0xA0)) << "busy in its write cycle";
    board->wait_ms(5);
    host.start();
    EXPECT_TRUE(host.send(0xA2));
    EXPECT_TRUE(host.send(0x10));
    host.start();
    EXPECT_TRUE(host.send(0xA3));
    EXPECT_EQ(host.receive(true), 0x55);
    EXPECT_EQ(host.receive(false), 0xAA);
    host.stop();
}

// The host's 2 us steps suit a 400 kHz part only.
TEST(Board, APartOfTheBoardsBusSpeedAnswersTheSteps)
{
    BoardFixture f;
    for (auto [khz, acked] : {std::pair{"400", true}, std::pair{"100", false}}) {
        auto board = f.open(std::string("chip = 24c16\ni2c_khz = ") + khz + "\n");
        BoardHost host(*board);
        host.write(true, false, false, true);
        host.start();
        EXPECT_EQ(host.send(0xA0), acked) << khz << " kHz";
    }
}

TEST(Board, EepromPoweredFromElsewhereNeedsNoPowerLine)
{
    BoardFixture f;
    for (auto [power, acked] : {std::pair{"line", false}, std::pair{"always", true}}) {
        auto board = f.open(std::string("chip = 24c08\neeprom_power = ") + power + "\n");
        BoardHost host(*board);
        host.write(false, false, false, true);
        host.start();
        EXPECT_EQ(host.send(0xA0), acked) << power;
    }
}

// A miswired board is three lines of its board file.
TEST(Board, MiswiredBoardsMisbehaveAsTheirWiringSays)
{
    BoardFixture f;
    {
        auto board = f.open("power = d4   # the supply is on another bit\n");
        BoardHost host(*board);
        host.enter();
        host.command(increment);
        EXPECT_TRUE(board->wire_log().empty()) << "an unpowered chip hears nothing";
    }
    {
        auto board = f.open("clock = d3\ndata = d2\n");  // clock and data crossed
        BoardHost host(*board);
        host.enter();
        host.command(increment);
        // Data that moves with the clock breaks its setup time: only that is heard.
        for (const sim::WireEvent& e : board->wire_log())
            EXPECT_EQ(e.kind, sim::WireEvent::Kind::pic_timing);
    }
    {
        auto board = f.open("data_f = 0\nclock_f = 1\n");
        BoardHost host(*board);
        host.write(true, false, false, true);
        EXPECT_FALSE(host.data_f());
        EXPECT_TRUE(host.clock_f());
        host.write(true, false, true, false);
        EXPECT_FALSE(host.data_f());
        EXPECT_TRUE(host.clock_f());
    }
    {
        auto board = f.open("data_f = none\ndata = !d3\n");
        BoardHost host(*board);
        host.write(true, false, false, true);  // drives the line low, through the inverter
        EXPECT_TRUE(host.data_f()) << "an open input reads a released line";
    }
}

TEST(Board, SenseLinesFollowTheLines)
{
    BoardFixture f;
    auto board = f.open("chip = none\n");
    BoardHost host(*board);
    host.write(true, false, true, false);
    EXPECT_TRUE(host.clock_f());
    EXPECT_FALSE(host.data_f());
    host.write(true, false, false, true);
    EXPECT_FALSE(host.clock_f());
    EXPECT_TRUE(host.data_f());
    // Unwired status bits read high; the output latches read back.
    EXPECT_EQ(board->in(support::base + 1) & 0x3F, 0x3F);
    EXPECT_EQ(board->in(support::base), 0x09);
    board->out(support::base + 5, 0xFF);  // nothing there: accepted, changes nothing
    EXPECT_EQ(board->in(support::base), 0x09);
}

TEST(Board, SerialPortBoard)
{
    // uniprogIV: supply and MCLR on TxD (line control bit 6), data DTR, clock RTS, data read on CTS.
    sim::HostSetup serial;
    serial.power = serial.mclr = 30;
    serial.data = 32;
    serial.clock = 33;
    serial.data_f = 52;
    BoardFixture f;
    auto board = f.open("chip = 16f84\n", serial);
    auto lines = [&](bool txd, bool clock, bool data) {
        board->out(support::base + 3, txd ? 0x40 : 0x00);
        board->out(support::base + 4, static_cast<std::uint8_t>(data | (clock << 1)));
    };
    auto bits = [&](std::uint16_t value, int n) {
        std::uint16_t got = 0;
        for (int i = 0; i < n; ++i) {
            bool b = (value >> i) & 1;
            board->out(support::base + 4, static_cast<std::uint8_t>(b | 2));
            if (board->in(support::base + 6) & 0x10)
                got |= static_cast<std::uint16_t>(1u << i);
            board->out(support::base + 4, b);
        }
        return got;
    };
    lines(false, false, false);
    lines(true, false, false);  // supply and Vpp rise together with clock and data low
    board->busy_wait(100'000);  // and the lines stay low a while
    bits(load_program, 6);
    bits(0x0246 << 1, 16);
    bits(begin_programming, 6);
    board->wait_ms(10);
    bits(read_program, 6);
    EXPECT_EQ((bits(0x7FFE, 16) >> 1) & 0x3FFF, 0x0246);
    EXPECT_EQ(board->in(support::base + 6) & ~0x10, 0) << "open modem-status inputs read not asserted";
}

TEST(Board, VirtualTime)
{
    BoardFixture f;
    auto board = f.open("chip = none\n");
    EXPECT_EQ(board->now(), 0u);
    board->out(support::base, 0);
    board->in(support::base + 1);
    EXPECT_EQ(board->now(), 2000u) << "each access takes 1 us";
    EXPECT_FALSE(board->busy_wait(700)) << "busy waits are counted, not spent";
    board->wait_ms(3);
    board->wait_s(2);
    EXPECT_EQ(board->now(), 2000u + 700 + 3'000'000 + 2'000'000'000u);
}

TEST(Board, SameRunSameBoardTimes)
{
    BoardFixture f;
    auto run = [&] {
        auto board = f.open("chip = 16f84\n");
        BoardHost host(*board);
        host.enter();
        program_word(*board, host, 0x1111);
        host.read(read_program);
        return board->wire_log();
    };
    EXPECT_EQ(run(), run());
}

// The bench console's wait for a line lets what the chip has under way finish:
// a 24Cxx's write cycle, a PIC's cycle and the hold of its entry into
// programming mode. The clock goes no further.
TEST(Board, TheConsolesWaitLetsWhatIsUnderWayFinish)
{
    BoardFixture f;
    auto eeprom = f.open("chip = 24c16\n");
    BoardHost bus(*eeprom);
    bus.write(true, false, false, true);
    bus.start();
    bus.send(0xA0), bus.send(0x10), bus.send(0x55);
    bus.stop();
    eeprom->console_waits();
    bus.start();
    EXPECT_TRUE(bus.send(0xA0)) << "the write cycle is over";
    bus.stop();
    sim::BoardTime idle = eeprom->now();
    eeprom->console_waits();
    EXPECT_EQ(eeprom->now(), idle) << "nothing under way";

    auto pic = f.open("chip = 16f84\n");
    BoardHost host(*pic);
    host.write(false, false, false, false);
    host.write(true, false, false, false);
    host.write(true, true, false, false);  // MCLR up; the next line clocks at once
    pic->console_waits();
    host.load(load_program, 0x1234);
    host.command(begin_programming);
    pic->console_waits();
    EXPECT_EQ(host.read(read_program), 0x1234);
}

// Only the console's wait is a person's pause: a program held up between two
// port accesses (a loaded machine) changes nothing on the board.
TEST(Board, AGapInWallTimeIsNoBoardTime)
{
    BoardFixture f;
    auto board = f.open("chip = none\n");
    board->out(support::base, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    board->out(support::base, 1);
    EXPECT_EQ(board->now(), 2000u);
}

// The factory calibration is a fresh part's: an image a run left keeps what it holds.
TEST(Board, CalibrationIsAFreshImages)
{
    BoardFixture f;
    auto board = f.open("chip = 12f629\nimage = c.img\nosccal = 0x3410\n");
    auto* pic = dynamic_cast<sim::Pic14*>(board->chip());
    EXPECT_EQ(pic->stored_word(0x03FF), 0x3410);
    EXPECT_EQ(pic->stored_word(0x2007), 0x11FF);
    BoardHost host(*board);
    host.enter();
    host.load(load_program, 0x3FFF);
    host.command(0x09);  // the program erase takes OSCCAL
    board->wait_ms(10);
    board.reset();
    auto again = f.open("chip = 12f629\nimage = c.img\nosccal = 0x3420\n");
    EXPECT_EQ(dynamic_cast<sim::Pic14*>(again->chip())->stored_word(0x03FF), 0x3FFF);
}

// The 16F88x's word at 0x2009: a fresh image takes the board's, a kept image keeps its own.
TEST(Board, CalibrationWordIsAFreshImages)
{
    BoardFixture f;
    auto board = f.open("chip = 16f886\nimage = c.img\ncalibration = 0x21FF\n");
    EXPECT_EQ(dynamic_cast<sim::Pic14*>(board->chip())->stored_word(0x2009), 0x21FF);
    board.reset();
    auto again = f.open("chip = 16f886\nimage = c.img\n");
    EXPECT_EQ(dynamic_cast<sim::Pic14*>(again->chip())->stored_word(0x2009), 0x21FF);
    again.reset();
    auto fresh = f.open("chip = 16f887\n");
    EXPECT_EQ(dynamic_cast<sim::Pic14*>(fresh->chip())->stored_word(0x2009), 0x2278);
}

TEST(Board, ProtectStartsAFreshChipProtected)
{
    BoardFixture f;
    auto board = f.open("protect = 1\nimage = pic.img\n");
    BoardHost host(*board);
    host.enter();
    program_word(*board, host, 0x1234);
    EXPECT_EQ(host.read(read_program), 0) << "a protected chip reads 0 and refuses writes";
    board.reset();
    auto again = f.open("protect = 1\nimage = pic.img\n");
    EXPECT_TRUE(dynamic_cast<sim::Pic14*>(again->chip())->code_protected());
}

// Each PIC setting of the board file reaches the chip: a probe that reads one
// word gives one value with the default and another with the setting's line.
TEST(Board, PicSettingsReachTheChip)
{
    using Probe = std::uint16_t (*)(Board&, BoardHost&);
    struct Row {
        const char* board;
        const char* line;
        Probe probe;
        std::uint16_t by_default, with_line;
    };
    // A 16C84 image whose word 0 holds 0x0055, code-protected.
    std::string protected_c84;
    for (int i = 0; i < 1024 + 8; ++i)
        protected_c84 += i == 0 ? std::string("\x55\x00", 2) : i == 1024 + 7 ? "\xEF\x3F" : "\xFF\x3F";
    protected_c84 += std::string(64, '\xFF');
    const Row rows[] = {
        {"", "cut_cycle = erased\n",
         [](Board& board, BoardHost& host) {
             program_word(board, host, 0x0000);
             host.load(load_program, 0x1111);
             host.command(begin_programming);
             host.command(increment);  // 1 ms is not enough
             host.enter();
             return host.read(read_program);
         },
         0x0000, 0x3FFF},
        {"chip = 16c84\nimage = c84.img\n", "protected_read = scrambled\n",
         [](Board&, BoardHost& host) { return host.read(read_program); }, 0x0000, 0x2AD5},
        {"", "command_top_bits = ignored\n",
         [](Board& board, BoardHost& host) {
             program_word(board, host, 0x1234);
             return host.read(0x24);
         },
         0x3FFF, 0x1234},
        {"chip = 16f628a\n", "revision = 7\n",
         [](Board&, BoardHost& host) {
             host.load(0x00, 0x3FFF);
             for (int i = 0; i < 6; ++i)
                 host.command(increment);
             return host.read(read_program);
         },
         0x1060, 0x1067},
        {"chip = 12f675\n", "osccal = 0x3480\n",
         [](Board&, BoardHost& host) {
             for (int i = 0; i < 0x3FF; ++i)
                 host.command(increment);
             return host.read(read_program);
         },
         0x343C, 0x3480},
        {"chip = 16f676\n", "bandgap = 3\n",
         [](Board&, BoardHost& host) {
             host.load(0x00, 0x3FFF);
             for (int i = 0; i < 7; ++i)
                 host.command(increment);
             return host.read(read_program);
         },
         0x11FF, 0x31FF},
        // Protection on the new parts takes the data EEPROM too.
        {"chip = 16f628a\nimage = a.img\n", "protect = 1\n", [](Board&, BoardHost& host) { return host.read(0x05); },
         0x00FF, 0x0000},
        {"", "data_address_bits = all\n",
         [](Board& board, BoardHost& host) {
             host.load(0x03, 0x12);
             host.command(begin_programming);
             board.wait_ms(10);
             for (int i = 0; i < 0x40; ++i)
                 host.command(increment);
             return host.read(0x05);
         },
         0x0012, 0x00FF},
    };
    for (const Row& r : rows) {
        for (bool with_line : {false, true}) {
            BoardFixture f;
            f.dir.write("c84.img", protected_c84);
            const std::string text = std::string(r.board) + (with_line ? r.line : "");
            auto board = f.open(text);
            BoardHost host(*board);
            host.enter();
            EXPECT_EQ(r.probe(*board, host), with_line ? r.with_line : r.by_default) << text;
        }
    }
}

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(BoardImage, CreatedErasedInTheBoardFilesFolder)
{
    BoardFixture f;
    f.open("image = pic.img\n");
    std::string bytes = slurp(f.dir.file("pic.img"));
    ASSERT_EQ(bytes.size(), 1024u * 2 + 16 + 64);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\x3F\xFF\x3F"));
    EXPECT_EQ(bytes.back(), '\xFF');
    f.open("chip = 24c65\nimage = ee.img\n");
    EXPECT_EQ(slurp(f.dir.file("ee.img")), std::string(8192, '\xFF'));
}

TEST(BoardImage, SurvivesAKill)
{
    BoardFixture f;
    f.dir.write("board", "image = pic.img\n");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto board = *sim::open_board(f.dir.file("board"), support::parallel_host(), support::base);
        BoardHost host(*board);
        host.enter();
        program_word(*board, host, 0x2A5A & 0x3FFF);
        kill(getpid(), SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    auto board = f.open("image = pic.img\n");
    BoardHost host(*board);
    host.enter();
    EXPECT_EQ(host.read(read_program), 0x2A5A & 0x3FFF);
}

TEST(BoardImage, ImageOfAnotherChipIsRefused)
{
    BoardFixture f;
    f.open("chip = 24c08\nimage = chip.img\n");
    auto board = f.try_open("chip = 24c16\nimage = chip.img\n");
    ASSERT_FALSE(board);
    EXPECT_EQ(board.error().status, 1);
    EXPECT_THAT(board.error().message, testing::EndsWith("chip.img: it holds 1024 bytes, but this chip's image has "
                                                         "2048 (an image of another chip?); remove it or name another "
                                                         "image"));
    EXPECT_EQ(f.dir.read("chip.img").size(), 1024u);
}

TEST(BoardTrace, WritesAValueChangeDump)
{
    BoardFixture f;
    {
        auto board = f.open("trace = lines.vcd\n");
        BoardHost host(*board);
        host.enter();
        host.command(increment);
    }
    std::string vcd = slurp(f.dir.file("lines.vcd"));
    std::regex header(
        "\\$version [^$]*\\$end\n\\$timescale 1ns \\$end\n\\$scope module board \\$end\n"
        "\\$var wire 1 ! power \\$end\n\\$var wire 1 \" mclr \\$end\n\\$var wire 1 # clock \\$end\n"
        "\\$var wire 1 \\$ data \\$end\n\\$var wire 1 % data_out \\$end\n"
        "\\$var wire 1 & clock_f \\$end\n\\$var wire 1 ' data_f \\$end\n"
        "\\$upscope \\$end\n\\$enddefinitions \\$end\n#0\n\\$dumpvars\n(..\n){7}\\$end\n"
        "[\\s\\S]*");
    EXPECT_TRUE(std::regex_match(vcd, header)) << vcd.substr(0, 600);
    // Value changes come after strictly increasing time stamps.
    std::istringstream lines(vcd.substr(vcd.find("$end\n#", vcd.find("$dumpvars")) + 5));
    long long last = -1;
    int changes = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line[0] == '#') {
            long long t = std::stoll(line.substr(1));
            EXPECT_GT(t, last);
            last = t;
        } else {
            EXPECT_TRUE(std::regex_match(line, std::regex("[01][!-']"))) << line;
            ++changes;
        }
    }
    EXPECT_GT(changes, 6 * 2);  // six clocks, each up and down
}

}  // namespace
