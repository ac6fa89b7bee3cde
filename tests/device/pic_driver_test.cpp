// The PIC driver against a simulated PIC.
#include "device/pic_driver.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "device/pic_frames.h"
#include "sim/pic14.h"
#include "support/captured_stream.h"
#include "tests/device/device_fixture.h"

namespace {

using sim::WireEvent;
using Kind = WireEvent::Kind;

// Runs the PIC programming routines against a simulated 16F84 board and checks the commands that
// reached the chip, the words it ended up storing, and the driver's counters and messages. A test
// calls start() with a board description, runs a routine on the fixture's prog, then reads the
// wire through commands() or resets() and the memory through chip(). The board pointer is set by
// start(), so the helpers must not be used before it. Tests that loop over rows give prog a fresh
// value and close the lines after each row, so that no counter or connection reaches the next.
class PicProgram : public device_test::DeviceTest {
protected:
    // Opens the connection as cobrin's lazy start does; the log starts empty.
    sim::Board& start(const std::string& board = "chip = 16f84\n")
    {
        configure(board);
        support::CapturedStream captured_err(stderr);
        EXPECT_TRUE(programInit(prog).has_value());
        captured_err.text();
        board_ = sim::active_board(prog.lines.backend());
        board_->record_wire();
        board_->record_lines();
        return *board_;
    }
    sim::Pic14& chip() { return *dynamic_cast<sim::Pic14*>(board_->chip()); }

    // The commands the chip received, load words in brackets: "6 6 0[3fff] 6".
    std::string commands() const
    {
        // Commands are parted by spaces, but a load word is joined to the command it follows:
        // command 2 and then load 0x3fff give "2[3fff]". Events of other kinds are skipped, so a
        // timing event would not show here.
        std::string out;
        char text[16];
        for (const WireEvent& e : board_->wire_log()) {
            if (e.kind == Kind::pic_command)
                std::snprintf(text, sizeof text, "%s%x", out.empty() ? "" : " ", e.value);
            else if (e.kind == Kind::pic_load)
                std::snprintf(text, sizeof text, "[%x]", e.value);
            else
                continue;
            out += text;
        }
        return out;
    }
    // Resets seen since the log started: MCLR rising to Vpp.
    int resets() const
    {
        int n = 0;
        const auto& h = board_->line_history();
        // Starts at the second entry because a rise needs one before it: MCLR already high in the
        // first entry is not counted, and a history of one entry or none gives 0.
        for (std::size_t i = 1; i < h.size(); ++i)
            n += h[i].lines.mclr && !h[i - 1].lines.mclr;
        return n;
    }
    void clear()
    {
        board_->record_wire();
        board_->record_lines();
    }

    sim::Board* board_ = nullptr;
};

TEST_F(PicProgram, JumpsForwardByStepsAndBackwardByResets)
{
    start();
    jumpTo(prog, 5);
    EXPECT_EQ(commands(), "6 6 6 6 6");
    jumpTo(prog, 3);  // backwards: reset, then three steps
    EXPECT_EQ(resets(), 1);
    clear();
    // Configuration space is entered with Load Configuration, which puts the counter at 0x2000;
    // seven increments then reach 0x2007.
    jumpTo(prog, 0x2007);
    EXPECT_EQ(commands(), "0[3fff] 6 6 6 6 6 6 6");
    EXPECT_EQ(prog.pic.picPC, 0x2007);
    clear();
    jumpTo(prog, 0x10);
    EXPECT_EQ(resets(), 1);
    EXPECT_EQ(prog.pic.picPC, 0x10);

    jumpTo(prog, 0x20);
    clear();
    jumpTo(prog, 0x2105);  // a 16x84's data EEPROM is reached from a fresh reset only
    EXPECT_EQ(resets(), 1);
    EXPECT_EQ(commands(), "6 6 6 6 6");
    jumpTo(prog, 0x2102 + 6);
    clear();
    EXPECT_EQ(prog.pic.picPC, 0x2108);
    EXPECT_TRUE(programInit(prog).has_value());
    jumpTo(prog, 0x2102);
    clear();
    // The counter already stands among the data cells, so going forward needs no new reset: 0x2102
    // to 0x2105 is three increments.
    jumpTo(prog, 0x2105);
    EXPECT_EQ(resets(), 0);
    EXPECT_EQ(commands(), "6 6 6");
}

TEST_F(PicProgram, CellAlreadyRightIsReadTwiceAndLeftAlone)
{
    start();
    std::uint16_t word = 0x3FFF;
    programProg(prog, 0, 1, &word);
    EXPECT_EQ(commands(), "4 4 6");
    EXPECT_EQ(prog.read_w, 1);
    EXPECT_EQ(prog.prog_w, 0);
}

TEST_F(PicProgram, ForceProgramsAnyway)
{
    start();
    // With verify_force a matching first read does not end the work: the word is loaded (2),
    // programmed (8), read back (4) and stepped past (6).
    prog.verify = verify_force;
    std::uint16_t word = 0x3FFF;
    programProg(prog, 0, 1, &word);
    EXPECT_EQ(commands(), "4 2[3fff] 8 4 6");
    EXPECT_EQ(prog.prog_w, 1);
}

TEST_F(PicProgram, WordsAreCutTo14BitsBeforeTheyAreCompared)
{
    start();
    // Cut to 14 bits, 0xFFFF becomes 0x3FFF, which the erased cell already holds, and 0x4123
    // becomes 0x0123. Only the second needs programming, hence a prog_w of 1.
    const std::uint16_t words[] = {0xFFFF, 0x4123};
    programProg(prog, 0, 2, words);
    EXPECT_EQ(chip().stored_word(0), 0x3FFF);
    EXPECT_EQ(chip().stored_word(1), 0x0123);
    EXPECT_EQ(prog.errors, 0);
    EXPECT_EQ(prog.prog_w, 1);
}

TEST_F(PicProgram, ARetryAfterAResetCompletesTheBlock)
{
    start("chip = 16f84\nworn = 1:1\n");  // word 1 loses its first write only
    const std::uint16_t words[] = {0x0100, 0x0101, 0x0102};
    support::CapturedStream captured_err(stderr);
    int failed = programProg(prog, 0, 3, words);
    EXPECT_EQ(captured_err.text(), "\bX");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(chip().stored_word(static_cast<std::uint16_t>(i)), words[i]);
    // errors counts failed attempts, while the return value counts cells given up: word 1 fails
    // once and then holds, so they are 1 and 0.
    EXPECT_EQ(prog.errors, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(resets(), 1);
    EXPECT_EQ(prog.pic.picPC, 3);
}

TEST_F(PicProgram, AWornCellIsReportedAndTheBlockGoesOn)
{
    start("chip = 16f84\nworn = 0x11\n");
    const std::uint16_t words[] = {0x0010, 0x0011, 0x0012};
    support::CapturedStream captured_err(stderr);
    int failed = programProg(prog, 0x10, 3, words);
    EXPECT_EQ(captured_err.text(),
              "\bX\bX\bX\ncell 0x0011: wanted 0x0011, reads 0x3fff after 3 attempts; going on with the next\n");
    EXPECT_EQ(chip().stored_word(0x10), 0x0010);
    EXPECT_EQ(chip().stored_word(0x12), 0x0012);
    // Three attempts take two resets, since none follows the last one. The cell adds 3 to errors
    // but only 1 to the result, and 0x12 is still written.
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(prog.errors, 3);
    EXPECT_EQ(resets(), 2);
}

TEST_F(PicProgram, ACodeProtectedChipFailsEveryCell)
{
    start("chip = 16f84\nprotect = 1\n");
    const std::uint16_t words[] = {0x0001, 0x0002};
    support::CapturedStream captured_err(stderr);
    EXPECT_EQ(programProg(prog, 0, 2, words), 2);
    captured_err.text();
}

TEST_F(PicProgram, DataCellsCompareTheirLowEightBits)
{
    start("chip = 16f84\ndata_upper_bits = 0x2A\n");
    // The erased chip already holds 0xFF in the first cell, so only 0x2101 is programmed. The
    // message shows 0xff, without the upper bits set for this board.
    const std::uint16_t bytes[] = {0xFF, 0x12};
    prog.verbose() = 1;
    support::CapturedStream captured_err(stderr);
    programData(prog, 0x2100, 2, bytes);
    EXPECT_EQ(captured_err.text(), "2 words at data offset 0x2100 [ 0x2101: want 0x12 have 0xff\n.]\n");
    EXPECT_EQ(chip().data_byte(1), 0x12);
    EXPECT_EQ(prog.prog_w, 1);
}

// A data byte waits for a part that takes 20 ms; a program word keeps its 15 ms.
TEST_F(PicProgram, DataBytesWaitLongerThanProgramWords)
{
    struct Row {
        std::uint16_t address;
        sim::BoardTime at_least_ns;
    };
    for (const Row& r : {Row{0x0000, 15'000'000}, Row{0x2100, 20'000'000}}) {
        prog = {};
        start();
        const std::uint16_t value = 0x12;
        if (r.address == 0x2100)
            programData(prog, r.address, 1, &value);
        else
            programProg(prog, r.address, 1, &value);
        const auto& log = board_->wire_log();
        // The driver's wait is taken as the time from Begin Programming (8) to the next command on
        // the wire. The second search starts at begin + 1, as otherwise it would find the same
        // event and give 0 ns.
        auto begin = std::find_if(log.begin(), log.end(),
                                  [](const WireEvent& e) { return e.kind == Kind::pic_command && e.value == 8; });
        ASSERT_NE(begin, log.end());
        auto next = std::find_if(begin + 1, log.end(), [](const WireEvent& e) { return e.kind == Kind::pic_command; });
        ASSERT_NE(next, log.end());
        EXPECT_GE(next->t - begin->t, r.at_least_ns) << std::hex << r.address;
        EXPECT_TRUE(close_io(prog.lines).has_value());
    }
}

TEST_F(PicProgram, FusesCompareTheirLowFiveBits)
{
    struct Row {
        int verify_bits;
        std::uint16_t f;
        int programmed;
        const char* messages;
    };
    // 0x3FDF differs from the erased word 0x3FFF only in bit 5, outside the mask 0x1F, so nothing
    // is written, even under verify_force. 0x3FF1 gives 0x11 under the mask and is programmed.
    const Row rows[] = {
        {0, 0x3FDF, 0, "writing fuses 0x3fdf\nfuses not changed; not re-programmed\n"},
        {verify_force, 0x3FDF, 0, "writing fuses 0x3fdf\nfuses not changed; not re-programmed\n"},
        {0, 0x3FF1, 1, "writing fuses 0x3ff1\nwriting fuses 0x3ff1\n"},
    };
    for (const Row& r : rows) {
        prog = {};
        start();
        prog.verify = r.verify_bits;
        prog.verbose() = 1;
        support::CapturedStream captured_err(stderr);
        programFuse(prog, r.f);
        EXPECT_EQ(captured_err.text(), r.messages);
        EXPECT_EQ(prog.prog_w, r.programmed);
        EXPECT_EQ(prog.pic.picPC, 0x2007);
        EXPECT_TRUE(close_io(prog.lines).has_value());
    }
}

// CONFIG2 sits one past CONFIG1: Load Configuration, eight increments, the
// word loaded as program memory and programmed with the row's wait, read back
// under its mask. This chip keeps no such word, so the read-back tells.
TEST_F(PicProgram, SecondConfigurationWordIsWrittenPastTheFirst)
{
    start();
    support::CapturedStream captured_err(stderr);
    // Under the mask 0x0003 the wanted word gives 0 and the read-back 0x3fff gives 3, so the call
    // reports one failure. prog_w still rises, as it counts what was programmed and not what was
    // kept.
    EXPECT_EQ(program_config2(prog, 0x3FFC, 0x0003), 1);
    EXPECT_EQ(commands(), "0[3fff] 6 6 6 6 6 6 6 6 4 2[3ffc] 8 4");
    EXPECT_EQ(prog.pic.picPC, 0x2008);
    EXPECT_EQ(prog.prog_w, 1);
    EXPECT_EQ(captured_err.text(), "writing fuses: wrote 3ffc, verified as 3fff\n");
    clear();
    EXPECT_EQ(program_config2(prog, 0x3FFF, 0x0003), 0);  // as it reads, from where the counter is: left alone
    EXPECT_EQ(commands(), "4");
}

TEST_F(PicProgram, FuseReadBackFailureCounts)
{
    start("chip = 16f84\nprotect = 1\n");  // a protected chip keeps its configuration word
    prog.verify = verify_readback;
    support::CapturedStream captured_err(stderr);
    // In the low five bits 0x3FF1 gives 0x11 and the 0x000f read back gives 0x0f, so the word
    // fails.
    EXPECT_EQ(programFuse(prog, 0x3FF1), 1);
    EXPECT_EQ(captured_err.text(), "writing fuses: wrote 3ff1, verified as 000f\n");
}

TEST_F(PicProgram, IdWordsAreShownAlsoWithoutVerbosity)
{
    start();
    const std::uint16_t id[4] = {1, 2, 3, 4};
    support::CapturedStream captured_err(stderr);
    programID(prog, id);
    EXPECT_EQ(captured_err.text(),
              "ID 0 : have 0x3fff, want 0x0001\nID 1 : have 0x3fff, want 0x0002\n"
              "ID 2 : have 0x3fff, want 0x0003\nID 3 : have 0x3fff, want 0x0004\n");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(chip().stored_word(static_cast<std::uint16_t>(0x2000 + i)), id[i]);
    EXPECT_EQ(prog.pic.picPC, 0x2003);
}

TEST_F(PicProgram, IdWordsNotGivenKeepWhatTheChipHolds)
{
    start();
    const std::uint16_t first[4] = {7, 7, 7, 7};
    support::CapturedStream captured_err(stderr);
    programID(prog, first);
    // With a count of 2 only 0x2000 and 0x2001 are written. The 0x3FFF in the last two places must
    // not be used, so 0x2002 keeps the 7 from the first call.
    const std::uint16_t two[4] = {1, 2, 0x3FFF, 0x3FFF};
    programID(prog, two, 2);
    captured_err.text();
    EXPECT_EQ(chip().stored_word(0x2001), 2);
    EXPECT_EQ(chip().stored_word(0x2002), 7);
}

// Whatever the erase sequence does to the data EEPROM, -z leaves every byte at
// 0xFF: on a chip it unprotects and on one that was never protected.
TEST_F(PicProgram, FullClearLeavesAnErasedChip)
{
    struct Row {
        const char* erase_data;
        bool protect;
        int programmed;  // Begin Programming commands of the clear itself
    };
    // Where the erase clears data only when it lifts protection, an unprotected chip keeps 0x55
    // and 0x00, and the clear programs those two bytes to 0xFF: 1 + 2. The 0xFF between them
    // already reads right. In the other rows the erase takes the data with it, leaving 1.
    const Row rows[] = {
        {"unprotecting", false, 1 + 2}, {"unprotecting", true, 1}, {"always", false, 1}, {"always", true, 1}};
    for (const Row& r : rows) {
        prog = {};
        start(std::string("chip = 16f84\nerase_data = ") + r.erase_data + "\n");
        const std::uint16_t words[] = {0x1111, 0x2222};
        programProg(prog, 0, 2, words);
        const std::uint16_t bytes[] = {0x55, 0xFF, 0x00};
        programData(prog, 0x2100, 3, bytes);
        // Protection comes last, since a protected chip fails the cells written after it.
        if (r.protect)
            programFuse(prog, 0x000F);
        ASSERT_EQ(chip().code_protected(), r.protect);
        const int read_before = prog.read_w, programmed_before = prog.prog_w;
        EXPECT_EQ(erase_chip(prog), 0);
        EXPECT_EQ(chip().stored_word(0), 0x3FFF) << r.erase_data << r.protect;
        EXPECT_EQ(chip().stored_word(1), 0x3FFF);
        EXPECT_EQ(chip().stored_word(0x2007), 0x3FFF);
        for (std::size_t j = 0; j < 64; ++j)
            EXPECT_EQ(chip().data_byte(j), 0xFF) << r.erase_data << r.protect << " byte " << j;
        EXPECT_EQ(prog.read_w - read_before, 64);
        EXPECT_EQ(prog.prog_w - programmed_before, r.programmed);
        EXPECT_TRUE(close_io(prog.lines).has_value());
    }
}

// A part whose data bytes take longer than the host waits keeps its byte: -z
// names it and counts it as a failed cell, as any other.
TEST_F(PicProgram, ADataByteThatWillNotClearIsAFailedCell)
{
    std::string image;
    // The image holds 1024 + 8 words of 0x3FFF, low byte first, then 64 data bytes of which only
    // the first is not erased.
    for (int i = 0; i < 1024 + 8; ++i)
        image += "\xFF\x3F";
    // The zero byte is built with a count because appending the literal "\x00" would add nothing:
    // it ends at its first zero.
    image += std::string(1, '\x00') + std::string(63, '\xFF');
    dir.write("chip.img", image);
    start("chip = 16f84\nimage = chip.img\ndata_time_us = 30000\n");
    support::CapturedStream captured_err(stderr);
    int failed = erase_chip(prog);
    EXPECT_EQ(captured_err.text(),
              "\bX\bX\bX\ncell 0x2100: wanted 0x00ff, reads 0x0000 after 3 attempts; going on with the next\n");
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(chip().data_byte(1), 0xFF);
}

}  // namespace
