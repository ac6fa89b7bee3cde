// The wire's minimum times: edges that break them are taken as silicon takes them.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "sim/pic14.h"
#include "tests/sim/pic_host.h"

namespace sim {
namespace {

using test::events_of;
using test::PicHost;
using Kind = WireEvent::Kind;

constexpr std::uint16_t load_program = 0x02, read_program = 0x04, begin = 0x08;

// How the host clocks a command and its data frame: each bit's data is set 1 us
// after its rising edge and held `setup` before the falling edge; one bit may
// have its own setup and see data move `hold` after its falling edge.
struct Edges {
    BoardTime command_gap = 2'000;  // the command's last fall to the data frame's first rise
    int odd_bit = -1;               // a command bit
    BoardTime setup = 1'000;
    std::optional<BoardTime> hold = std::nullopt;  // the odd bit's data then moves to its opposite
};

// Returns the wire's level after each falling edge, where the programs sample it.
std::uint16_t clock_frame(PicHost& h, std::uint16_t bits, int count, BoardTime first_gap, const Edges& e, bool command)
{
    std::uint16_t got = 0;
    for (int i = 0; i < count; ++i) {
        const bool bit = (bits >> i) & 1;
        const bool odd = command && i == e.odd_bit;
        h.set_clock_in(i == 0 ? first_gap : PicHost::write_ns, true);
        h.set_data(bit);
        h.set_clock_in(odd ? e.setup : PicHost::write_ns, false);
        got = static_cast<std::uint16_t>(got | (h.sample() ? 1u << i : 0u));
        if (odd && e.hold)
            h.set_data_in(*e.hold, !bit);
    }
    return got;
}

struct Bench {
    Bench() : image(pic_image_size(PicVariant::pic16f84))
    {
        erase_pic_image(image, PicVariant::pic16f84);
        chip = std::make_unique<Pic14>(PicConfig{}, image, &log);
        host = std::make_unique<PicHost>(*chip);
        host->enter();
    }
    void pair(std::uint16_t code, std::uint16_t data, const Edges& e)
    {
        clock_frame(*host, code, 6, PicHost::write_ns, e, true);
        clock_frame(*host, data, 16, e.command_gap, e, false);
        host->set_data(true);
    }
    std::vector<WireEvent> of(Kind k) const { return events_of(log, k); }
    std::vector<std::uint8_t> image;
    WireLog log;
    std::unique_ptr<Pic14> chip;
    std::unique_ptr<PicHost> host;
};

// A load of 0x1234 (command 0x02: bit 1 is its only 1) under each timing.
TEST(PicWireTimes, EdgesThatBreakAMinimumAreTakenAsSiliconTakesThem)
{
    struct Row {
        const char* what;
        Edges edges;
        std::optional<PicTiming> broken;
        std::uint16_t command;  // as the chip took it
        bool loaded;            // 0x1234 latched
    };
    const Row rows[] = {
        {"the data sheets' times", {.command_gap = 1'000, .odd_bit = 1, .setup = 100, .hold = 100}, {}, 0x02, true},
        {"data frame 900 ns after its command", {.command_gap = 900}, PicTiming::command_to_data, 0x02, false},
        {"data set 99 ns before the falling edge", {.odd_bit = 1, .setup = 99}, PicTiming::setup, 0x00, true},
        {"data written with the falling edge", {.odd_bit = 1, .setup = 0}, PicTiming::setup, 0x00, true},
        {"data moved 99 ns after the falling edge", {.odd_bit = 0, .hold = 99}, PicTiming::hold, 0x03, true},
        {"the command's last bit moved too soon", {.odd_bit = 5, .hold = 50}, PicTiming::hold, 0x02, true},
    };
    for (const Row& r : rows) {
        Bench b;
        b.pair(load_program, static_cast<std::uint16_t>(0x1234 << 1), r.edges);
        const auto timing = b.of(Kind::pic_timing);
        if (r.broken) {
            ASSERT_EQ(timing.size(), 1u) << r.what;
            EXPECT_EQ(timing[0].value, static_cast<std::uint16_t>(*r.broken)) << r.what;
        } else {
            EXPECT_TRUE(timing.empty()) << r.what;
        }
        ASSERT_FALSE(b.of(Kind::pic_command).empty()) << r.what;
        EXPECT_EQ(b.of(Kind::pic_command)[0].value, r.command) << r.what;
        const auto loads = b.of(Kind::pic_load);
        EXPECT_EQ(!loads.empty() && loads[0].value == 0x1234, r.loaded) << r.what;
    }
}

// The chip misses a read frame's first clock: it drives each bit a clock late,
// and the frame ends with the next command's first clock.
TEST(PicWireTimes, AReadTooSoonAfterItsCommandComesBackShifted)
{
    Bench b;
    b.pair(load_program, static_cast<std::uint16_t>(0x0155 << 1), {});
    clock_frame(*b.host, begin, 6, PicHost::write_ns, {}, true);
    b.host->wait(20'000'000);
    clock_frame(*b.host, read_program, 6, PicHost::write_ns, {}, true);
    const std::uint16_t got = clock_frame(*b.host, 0x7FFE, 16, 500, {}, false);
    EXPECT_EQ(b.of(Kind::pic_timing).size(), 1u);
    EXPECT_NE((got & 0x7FFE) >> 1, 0x0155);
}

}  // namespace
}  // namespace sim
