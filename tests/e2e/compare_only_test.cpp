// cobrin -n: whether a chip holds a file, read and compared, nothing written.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/hex_record.h"
#include "support/parallel_board.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

using support::hex_record;
using support::RunResult;
using support::ScratchDir;

// examples/blink.hex: program words 0-4, the ID words, the configuration word
// and four data bytes.
const std::string blink =
    ":020000040000FA\n:0A000000831686018312860A032886\n:084000000100020003000400AE\n"
    ":02400E00F13F80\n:084200001200340041004200ED\n:00000001FF\n";

class CompareOnly : public testing::Test {
protected:
    void board(const std::string& chip)
    {
        dir.write("lp_cfg", support::parallel_lp_cfg);
        dir.write("board", "chip = " + chip + "\nimage = chip.img\n");
    }
    RunResult cobrin(std::vector<std::string> args)
    {
        return support::run_program({COBRIN_EXE, "cobrin", std::move(args), dir.path(), ""});
    }
    std::string image()
    {
        std::ifstream in(dir.file("chip.img"), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    ScratchDir dir;
};

TEST_F(CompareOnly, AProgrammedChipMatchesAndAnErasedOneDiffersCellByCell)
{
    board("16f84");
    dir.write("blink.hex", blink);
    RunResult erased = cobrin({"-n", "-x", "blink.hex"});
    EXPECT_EQ(erased.status, 3) << erased.err;
    for (const char* cell : {"cell 0x0000: want 0x1683, reads 0x3fff\n", "cell 0x0004: want 0x2803, reads 0x3fff\n",
                             "cell 0x2003: want 0x0004, reads 0x3fff\n", "cell 0x2100: want 0x0012, reads 0x00ff\n",
                             "cell 0x2007: want 0x3ff1, reads 0x3fff\n", "Read 13 cells, programmed 0\n",
                             "Failed 14 cells: they do not hold what was asked\n"})
        EXPECT_NE(erased.err.find(cell), std::string::npos) << cell << " in\n" << erased.err;
    std::string before = image();

    ASSERT_EQ(cobrin({"-x", "blink.hex"}).status, 0);
    RunResult same = cobrin({"-x", "blink.hex", "-n"});  // -n counts wherever it stands
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(same.err.find("cell 0x"), std::string::npos) << same.err;
    EXPECT_NE(same.err.find("Read 13 cells, programmed 0\n"), std::string::npos) << same.err;
    EXPECT_NE(image(), before);
}

TEST_F(CompareOnly, NothingIsWrittenWhateverElseIsAsked)
{
    board("16f84");
    dir.write("blink.hex", blink);
    std::string erased;
    ASSERT_EQ(cobrin({"-n", "-x", "blink.hex"}).status, 3);
    erased = image();
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{{"-n", "-z"},
                                                                               {"-c", "0x3FF1", "-n"},
                                                                               {"-n", "-C", "cx"},
                                                                               {"-n", "-i", "1,2,3,4"},
                                                                               {"-n", "-F", "-x", "blink.hex"}}) {
        RunResult r = cobrin(args);
        EXPECT_EQ(r.status, 1) << args[0] << " " << args[1];
        EXPECT_NE(r.err.find("writes to the chip, and -n compares only: with -n nothing is written"), std::string::npos)
            << r.err;
        EXPECT_EQ(image(), erased) << args[0] << " " << args[1];
    }
}

TEST_F(CompareOnly, A24c16PageThatDiffersIsShownAsAVerifyShowsIt)
{
    board("24c16");
    dir.write("f.hex", hex_record(4, 0x10, 0, "01020304") + ":00000001FF\n");
    RunResult r = cobrin({"-n", "-x", "f.hex"});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("      0010 01 02 03 04\nERR:  0010 ff ff ff ff\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Read 4 cells, programmed 0\nFailed 1 pages: they do not hold what was asked\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(image(), std::string(2048, '\xFF'));
}

}  // namespace
