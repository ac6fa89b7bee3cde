// Two boards at once in one process: each run is a Programmer of its own, on a
// thread of its own, and each board ends holding what its run programmed.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "device/connection.h"
#include "device/pic_driver.h"
#include "device/programmer.h"
#include "support/board_setup.h"
#include "support/captured_stream.h"
#include "support/parallel_board.h"
#include "support/scratch_dir.h"

namespace {

constexpr int words = 64;

struct BoardRun {
    support::ScratchDir dir;
    Programmer prog;
    std::vector<std::uint16_t> want, read;
    int failed = -1;
};

// A 16F84 on a board of its own, as cobrin -x and lorrix -p would see it: the
// words programmed from address 0, then read back from a fresh reset.
void program_and_read(BoardRun& run)
{
    run.dir.write("lp_cfg", support::parallel_lp_cfg);
    run.dir.write("board", "chip = 16f84\nimage = chip.img\n");
    ASSERT_EQ(support::read_lp_cfg(run.dir.path(), run.prog.wiring, run.prog.lines), 0);
    ASSERT_TRUE(programInit(run.prog).has_value());
    run.failed = programProg(run.prog, 0, words, run.want.data());
    read_area(run.prog, PicArea::program, 0, words, 8,
              [&run](const std::uint16_t* got, int count) { run.read.insert(run.read.end(), got, got + count); });
    EXPECT_TRUE(close_connection(run.prog).has_value());
}

// The program words the image file holds, two bytes each, low byte first.
std::vector<std::uint16_t> image_words(const BoardRun& run)
{
    std::ifstream f(run.dir.file("chip.img"), std::ios::binary);
    std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(f), {}};
    std::vector<std::uint16_t> got;
    for (std::size_t i = 0; i + 1 < bytes.size() && got.size() < words; i += 2)
        got.push_back(static_cast<std::uint16_t>(bytes[i] | bytes[i + 1] << 8));
    return got;
}

TEST(TwoBoards, EachRunProgramsItsOwnBoardAtOnce)
{
    BoardRun a, b;
    for (int i = 0; i < words; ++i) {
        a.want.push_back(static_cast<std::uint16_t>(0x1000 + i));
        b.want.push_back(static_cast<std::uint16_t>(0x2FFF - 3 * i));
    }
    support::CapturedStream captured_err(stderr);
    std::thread first(program_and_read, std::ref(a));
    std::thread second(program_and_read, std::ref(b));
    first.join();
    second.join();
    captured_err.text();
    for (const BoardRun* run : {&a, &b}) {
        EXPECT_EQ(run->failed, 0);
        EXPECT_EQ(run->read, run->want);
        EXPECT_EQ(image_words(*run), run->want);
        EXPECT_EQ(run->prog.prog_w, words);
    }
}

}  // namespace
