// The socket's chip taken out and another put in at set board times.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "sim/board.h"
#include "sim/pic14.h"
#include "support/board_host.h"

namespace {

using sim::Board;
using support::BoardFixture;
using support::BoardHost;

constexpr std::uint16_t load_config = 0x00, load_program = 0x02, read_program = 0x04, increment = 0x06,
                        begin_programming = 0x08;
constexpr sim::BoardTime ms = 1'000'000;

// Word 0 of a PIC image file.
unsigned first_word(const std::string& image)
{
    return static_cast<unsigned char>(image.at(0)) | static_cast<unsigned char>(image.at(1)) << 8;
}

TEST(BoardChipChanges, TheChipTakenOutKeepsItsMemoryAndTheNextGetsWhatFollows)
{
    BoardFixture f;
    auto board = f.open("image = a.img\nchip_changes = 100:b.img\n");
    BoardHost host(*board);
    host.enter();
    board->wait_ms(94);
    sim::Chip* first = board->chip();
    // The change comes 6 ms into the word's 10 ms cycle.
    host.load(load_program, 0x1234);
    host.command(begin_programming);
    board->busy_wait(100 * ms - board->now() - 1);
    EXPECT_EQ(board->chip(), first) << "not before its time";
    board->busy_wait(1);
    EXPECT_NE(board->chip(), first);
    EXPECT_EQ(first_word(f.dir.read("a.img")), 0x1234u) << "its cycle ran out as at the board's close";

    host.enter();
    EXPECT_EQ(host.read(read_program), 0x3FFF) << "an erased chip";
    host.load(load_program, 0x0ABC);
    host.command(begin_programming);
    board->wait_ms(10);
    board.reset();
    EXPECT_EQ(first_word(f.dir.read("a.img")), 0x1234u);
    EXPECT_EQ(first_word(f.dir.read("b.img")), 0x0ABCu);
}

// Out of the socket and back under power: no chip meanwhile, then the same
// memory, once the host enters programming mode anew.
TEST(BoardChipChanges, AnEmptySocketIsNoChipAndAChipPutInStartsUnpowered)
{
    BoardFixture f;
    auto board = f.open("image = a.img\nchip_changes = 100:- 200:a.img\n");
    BoardHost host(*board);
    host.enter();
    host.load(load_program, 0x1234);
    host.command(begin_programming);
    board->wait_ms(100);
    EXPECT_EQ(board->chip(), nullptr);
    host.enter();
    board->clear_wire_log();
    EXPECT_EQ(host.read(read_program), 0x3FFF) << "nothing pulls the data line";
    EXPECT_TRUE(board->wire_log().empty());

    board->wait_ms(100);
    ASSERT_NE(board->chip(), nullptr);
    EXPECT_EQ(host.read(read_program), 0x3FFF) << "put in under Vpp, it is not in programming mode";
    host.enter();
    EXPECT_EQ(host.read(read_program), 0x1234);
}

TEST(BoardChipChanges, AChipOfAnotherPartShowsItsOwnDeviceId)
{
    BoardFixture f;
    auto board = f.open("chip_changes = 100:c.img:16f628a\n");
    BoardHost host(*board);
    auto device_id = [&] {
        host.enter();
        host.load(load_config, 0x3FFF);
        for (int i = 0; i < 6; ++i)
            host.command(increment);
        return host.read(read_program);
    };
    EXPECT_EQ(device_id(), 0x3FFF) << "a 16F84 has none";
    board->wait_ms(100);
    EXPECT_EQ(device_id(), sim::pic_variant_info(sim::PicVariant::pic16f628a).device_id);
    board.reset();
    EXPECT_EQ(f.dir.read("c.img").size(), sim::pic_image_size(sim::PicVariant::pic16f628a));

    // Its image is no 16F84's: refused when the board opens, not when the chip goes in.
    auto refused = f.try_open("chip_changes = 100:c.img\n");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().status, 1);
    EXPECT_THAT(
        refused.error().message,
        testing::HasSubstr("c.img: it holds " + std::to_string(sim::pic_image_size(sim::PicVariant::pic16f628a))));
}

}  // namespace
