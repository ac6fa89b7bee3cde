// The programs on the flash parts with a device ID and bits of their own
// (16F628A, 12F675), as a user runs them. A build whose simulated boards do not
// know these chips skips them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/parallel_board.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

using support::RunResult;
using support::ScratchDir;

// Each test gets its own fixture, and so its own scratch folder. The programs run there one after
// another, and chip.img carries what one run programmed into the next.
class FlashParts : public testing::Test {
protected:
    // Call this before run() or simulated(), since the programs read both files from the folder.
    // The image line is appended directly, so text must end in a newline.
    void board(const std::string& text)
    {
        dir.write("lp_cfg", support::parallel_lp_cfg);
        dir.write("board", text + "image = chip.img\n");
    }
    RunResult run(const char* exe, const char* name, std::vector<std::string> args)
    {
        return support::run_program({exe, name, std::move(args), dir.path(), ""});
    }
    // Whether the simulated board knows the chip; a fresh run reads its ID.
    bool simulated(const std::string& chip)
    {
        // The chip probed is the one board() wrote; the argument is only the name looked for in
        // the complaint. Any other failure still counts as knowing the chip, so the test goes on
        // and reports it.
        RunResult r = run(LORRIX_EXE, "lorrix", {"-f"});
        return r.err.find("bad value \"" + chip + "\" for chip") == std::string::npos;
    }
    ScratchDir dir;
};

// A macro because GTEST_SKIP returns from the function it is expanded in: inside a helper it would
// leave the helper, not the test.
#define SKIP_UNLESS_SIMULATED(chip)                                   \
    if (!simulated(chip))                                             \
    GTEST_SKIP() << "the simulated boards of this build have no " << chip

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(FlashParts, PictoolsAndFuseLettersAreRefused)
{
    board("chip = 16f628a\nrevision = 5\n");
    SKIP_UNLESS_SIMULATED("16f628a");
    RunResult dump = run(LORRIX_EXE, "lorrix", {"-t", "-f"});
    EXPECT_EQ(dump.status, 1);
    // The refusal must leave standard output empty, so a redirected dump holds nothing that looks
    // like data.
    EXPECT_EQ(dump.out, "");
    EXPECT_TRUE(holds(dump.err, "detected PIC16F628A, revision 5")) << dump.err;
    EXPECT_TRUE(holds(dump.err, "lorrix: a pictools file describes the '84s only (its T84 line), not the PIC16F628A: "
                                "nothing was dumped; give -x or -y for Intel hex, which holds every part\n"))
        << dump.err;

    RunResult letters = run(COBRIN_EXE, "cobrin", {"-C", "cu"});
    EXPECT_EQ(letters.status, 1);
    EXPECT_TRUE(holds(letters.err, "the PIC16F628A's configuration word does not have: nothing was written")) << letters.err;

    dir.write("f.pt", "T84\nA0\nD1 5\n");
    RunResult pictools = run(COBRIN_EXE, "cobrin", {"-p", "f.pt"});
    EXPECT_EQ(pictools.status, 1);
    EXPECT_TRUE(holds(pictools.err, "f.pt: a pictools file is for the '84s (T84), not the PIC16F628A")) << pictools.err;

    // The same chip dumps well without -t, which ties the first refusal to the file format and not
    // to the board.
    RunResult hex = run(LORRIX_EXE, "lorrix", {"-f"});
    EXPECT_EQ(hex.status, 0) << hex.err;
}

// Program memory is protected while the CP bits are not all 1; the data EEPROM
// while its CPD bit is 0. The note names what reads as zeros.
TEST_F(FlashParts, ProtectionNoteNamesWhatIsHidden)
{
    board("chip = 16f628a\n");
    SKIP_UNLESS_SIMULATED("16f628a");
    struct Row {
        const char* config;
        const char* hidden;
    };
    // Against the erased word 0x3FFF, 0x1FFF clears only bit 13 (a CP bit), 0x3EFF only bit 8
    // (CPD), and 0x1EFF both.
    const Row rows[] = {
        {"0x1FFF", "its program memory reads as zeros where the CP bits protect it, not as stored; the data EEPROM "
                   "reads as stored"},
        {"0x3EFF", "its data EEPROM reads as zeros, not as stored; the program memory reads as stored"},
        {"0x1EFF", "its program memory (where the CP bits protect it) and data EEPROM read as zeros"},
    };
    for (const Row& r : rows) {
        // The image outlives the run, so the erase keeps one row's protection from reaching the
        // next.
        ASSERT_EQ(run(COBRIN_EXE, "cobrin", {"-z"}).status, 0);
        RunResult set = run(COBRIN_EXE, "cobrin", {"-c", r.config});
        ASSERT_EQ(set.status, 0) << set.err;
        RunResult dump = run(LORRIX_EXE, "lorrix", {"-a"});
        EXPECT_TRUE(holds(dump.err, "lorrix: the chip is code-protected (configuration word 0x")) << dump.err;
        // The leading "): " closes the bracket around the configuration word, so the row's text
        // has to start the note right there.
        EXPECT_TRUE(holds(dump.err, std::string("): ") + r.hidden)) << r.config << "\n" << dump.err;
    }
    ASSERT_EQ(run(COBRIN_EXE, "cobrin", {"-z"}).status, 0);
    EXPECT_FALSE(holds(run(LORRIX_EXE, "lorrix", {"-a"}).err, "code-protected"));
}

TEST_F(FlashParts, CalibrationIsNamedWithTheDump)
{
    // Both values come back in the expected line: osccal as given, bandgap 1 as the two binary
    // digits 01.
    board("chip = 12f675\nosccal = 0x343C\nbandgap = 1\n");
    SKIP_UNLESS_SIMULATED("12f675");
    const std::string line =
        "OSCCAL word 0x343C at 0x03FF, bandgap bits 01 (the factory's calibration: cobrin keeps them)\n";
    for (const char* what : {"-p", "-f", "-a"}) {
        RunResult dump = run(LORRIX_EXE, "lorrix", {what});
        EXPECT_EQ(dump.status, 0) << dump.err;
        EXPECT_TRUE(holds(dump.err, line)) << what << "\n" << dump.err;
    }
    // A dump with -d leaves the calibration out.
    EXPECT_FALSE(holds(run(LORRIX_EXE, "lorrix", {"-d"}).err, "OSCCAL"));
}

}  // namespace
