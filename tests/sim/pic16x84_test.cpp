/*
 * Exercises a simulated PIC chip through the lines a programmer drives, and checks what it stores,
 * drives back and logs. The host turns commands and data frames into line changes with times, the
 * chip acts on them and works directly on the image bytes, and results are read from the image,
 * off the wire or from the event log. A write follows a fixed order: enter programming mode, load
 * a word, send Begin Programming, then let the cycle's time pass before the next frame, since an
 * earlier frame cuts the cycle. Parameterised suites run one body over tables of parts, timings
 * and addresses.
 */
#include "sim/pic14.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "tests/sim/pic_host.h"

namespace sim {
namespace {

using test::events_of;
using test::PicHost;
using Kind = WireEvent::Kind;

// BoardTime counts nanoseconds, so 15 * ms is 15'000'000.
constexpr BoardTime ms = 1'000'000;

// Commands as the host sends them.
constexpr std::uint16_t load_config = 0x00, load_program = 0x02, load_data = 0x03, read_program = 0x04,
                        read_data = 0x05, begin = 0x08, begin_only = 0x18, bulk_program = 0x09, bulk_data = 0x0B;

// A chip in a socket with a host on its lines; the image starts erased.
struct Bench {
    // The chip works on `image` in place and logs through a pointer to `log`, so both are declared
    // before `chip` and are destroyed after it. `host` holds on to the chip, so it is declared
    // last and goes first. Keep that order when adding members.
    explicit Bench(PicConfig cfg = {}) : config(cfg), image(pic_image_size(cfg.variant))
    {
        erase_pic_image(image, cfg.variant);
        chip = std::make_unique<Pic14>(config, image, &log);
        host = std::make_unique<PicHost>(*chip);
    }
    // Programs the cell at the current address and leaves the address where it was, so a test
    // steps on with increment(). The default 15 ms is longer than the 10 ms or 8 ms cycles the
    // parts have by default. A shorter wait lets the test's next frame cut the cycle.
    void program(std::uint16_t code, std::uint16_t value, BoardTime wait = 15 * ms)
    {
        host->load(code, value);
        host->command(begin);
        host->wait(wait);
    }
    // Stores a word behind the chip's back, as an earlier run would have.
    void poke(std::size_t word, std::uint16_t w)
    {
        // Words lie low byte first: poke(1, 0x3210) puts 0x10 in byte 2 and 0x32 in byte 3. The
        // chip sees the change at once, because it has no copy of the image.
        image[2 * word] = static_cast<std::uint8_t>(w);
        image[2 * word + 1] = static_cast<std::uint8_t>(w >> 8);
    }
    std::size_t config_index(std::uint16_t address) const
    {
        // The eight configuration words follow program memory in the image, so on a 1024-word part
        // 0x2007 becomes index 1024 + 7 = 1031. The address must lie in 0x2000 to 0x2007; 0x2008
        // would already land on the data bytes.
        return pic_variant_info(config.variant).program_words + (address - 0x2000);
    }
    std::vector<WireEvent> events(Kind k) const { return events_of(log, k); }

    PicConfig config;
    std::vector<std::uint8_t> image;
    WireLog log;
    std::unique_ptr<Pic14> chip;
    std::unique_ptr<PicHost> host;
};

const char* name(PicVariant v)
{
    switch (v) {
    case PicVariant::pic16c84: return "16C84";
    case PicVariant::pic16f84: return "16F84";
    case PicVariant::pic16f84a: return "16F84A";
    case PicVariant::pic16x64: return "16x64";
    default: return "another part";  // the 16x84 line only, here
    }
}

PicConfig variant(PicVariant v)
{
    PicConfig c;
    c.variant = v;
    return c;
}

// ---- image ----

TEST(PicImage, SizeAndErasedState)
{
    // Two bytes for each program word and each of the 8 configuration words, then 64 data EEPROM
    // bytes: 2 * 1032 + 64 = 2128 bytes for the 1K part and 2 * 2056 + 64 = 4176 for the 2K part.
    // Data byte 0 is therefore at size() - 64, which later tests use to reach it.
    EXPECT_EQ(pic_image_size(PicVariant::pic16f84), 2 * (1024 + 8) + 64u);
    EXPECT_EQ(pic_image_size(PicVariant::pic16x64), 2 * (2048 + 8) + 64u);
    Bench b;
    EXPECT_EQ(b.chip->stored_word(0x0000), 0x3FFF);
    EXPECT_EQ(b.chip->stored_word(0x2007), 0x3FFF);
    EXPECT_EQ(b.chip->data_byte(63), 0xFF);
    EXPECT_EQ(b.image[0], 0xFF);
    EXPECT_EQ(b.image[1], 0x3F);  // 14 bits, little-endian
}

TEST(PicImage, TooSmallStorageIsRefused)
{
    // 100 bytes is far below the 2128 a 1K part needs, so construction has to throw rather than
    // hand back a chip that would index past its storage.
    std::vector<std::uint8_t> small(100);
    EXPECT_THROW(Pic14(PicConfig{}, small, nullptr), std::invalid_argument);
}

// ---- entry ----

struct EntryCase {
    // Becomes part of the gtest test name, so it must be unique in its suite and hold just
    // letters, digits and underscores.
    const char* name;
    std::vector<Pins> writes;
    bool enters;
};

// gtest prints a failing parameter through this operator; without one it falls back to dumping the
// object's bytes.
std::ostream& operator<<(std::ostream& os, const EntryCase& c) { return os << c.name; }

class Entry : public testing::TestWithParam<EntryCase> {};

TEST_P(Entry, OnlyVppRiseWithLinesLowEnters)
{
    Bench b;
    // The lines start low and unpowered, and the writes follow 1 us apart. The chip is given the
    // levels before and after each write, which is how it can tell that the clock was still high
    // when Vpp rose, as in "clock_lowered_with_vpp", even though both changed in one write.
    Pins before{false, false, false, false};
    BoardTime t = 0;
    for (const Pins& p : GetParam().writes) {
        b.chip->lines_changed(before, p, t += 1000);
        before = p;
    }
    EXPECT_EQ(b.chip->in_programming_mode(), GetParam().enters);
}

// Pins: power, vpp, clock, data.
INSTANTIATE_TEST_SUITE_P(
    Pic, Entry,
    testing::Values(EntryCase{"vpp_after_power", {{true, false, false, false}, {true, true, false, false}}, true},
                    EntryCase{"power_and_vpp_together", {{true, true, false, false}}, true},
                    EntryCase{"clock_high", {{true, false, true, false}, {true, true, true, false}}, false},
                    EntryCase{"data_high", {{true, false, false, true}, {true, true, false, true}}, false},
                    EntryCase{
                        "clock_lowered_with_vpp", {{true, false, true, false}, {true, true, false, false}}, false},
                    EntryCase{"vpp_before_power", {{false, true, false, false}, {true, true, false, false}}, false},
                    EntryCase{"vpp_unpowered", {{false, true, false, false}}, false},
                    EntryCase{"vpp_drop_ends_mode",
                              {{true, false, false, false}, {true, true, false, false}, {true, false, false, false}},
                              false}),
    [](const auto& info) { return std::string(info.param.name); });

// Dropping Vpp and raising it again is what sends the address counter back to 0. The log keeps the
// three increments from the first session, and neither entry adds a command to it.
TEST(PicEntry, ResetsPcAndIsSeenOnTheWire)
{
    Bench b;
    b.host->enter();
    b.host->increment(3);
    EXPECT_EQ(b.chip->pc(), 3);
    b.host->set_vpp(false);
    b.host->enter();
    EXPECT_EQ(b.chip->pc(), 0);
    EXPECT_EQ(b.events(Kind::pic_command).size(), 3u);
}

// Clock or data rising before Vpp has arrived (the board's rise time after the
// MCLR write) and been held 5 us is no entry: the chip stays out of programming
// mode until MCLR rises again. The programs hold the lines 100 us.
TEST(PicEntry, AnEdgeWithinTheHoldTimeIsNoEntry)
{
    struct Row {
        BoardTime rise_ns;
        BoardTime held_ns;  // the edge comes 1 us later
        bool entered;
    };
    // The edge comes at held + 1 us and is accepted from rise + 5 us on. With a rise of 8 us the
    // limit is 13 us: held 11 us puts the edge at 12 us, too early, while held 12 us puts it at
    // exactly 13 us, which counts as held. With no rise time, 3 us and 4 us straddle the 5 us
    // limit in the same way.
    const Row rows[] = {{0, 3'000, false},
                        {0, 4'000, true},
                        {8'000, 11'000, false},
                        {8'000, 12'000, true},
                        {8'000, PicHost::entry_hold_ns, true},
                        {100'000, PicHost::entry_hold_ns, false}};
    for (const Row& r : rows) {
        for (bool clock_first : {true, false}) {
            PicConfig cfg;
            cfg.vpp_rise_ns = r.rise_ns;
            Bench b(cfg);
            b.host->write(true, false, false, false);
            b.host->write(true, true, false, false);
            b.host->wait(r.held_ns);
            if (clock_first)
                b.host->set_clock(true);
            else
                b.host->set_data(true);
            b.host->set_clock(false);
            b.host->set_data(false);
            b.host->wait(1'000'000);
            b.host->increment(1);
            // The number of commands is checked and not their value, because in the clock-first
            // case the early pulse may itself count as a bit ahead of the increment's six.
            EXPECT_EQ(b.events(Kind::pic_command).size(), r.entered ? 1u : 0u)
                << "rise " << r.rise_ns << " held " << r.held_ns << (clock_first ? " clock" : " data");
        }
    }
}

TEST(PicEntry, ChipOutsideProgrammingModeIgnoresFramesAndPullsNothing)
{
    // Word 0 holds all zeros, so a chip that answered would pull the line low for the whole word.
    // Reading 0x3FFF shows that nothing was pulling it.
    Bench b;
    b.poke(0, 0x0000);
    b.host->write(true, false, false, false);  // powered, running its program
    EXPECT_EQ(b.host->read(read_program), 0x3FFF);
    EXPECT_TRUE(b.log.empty());
    EXPECT_FALSE(b.chip->pulls_data_low());
}

// ---- frames ----

TEST(PicFrames, CommandIsLoggedWithItsTime)
{
    Bench b;
    b.host->enter();
    b.host->command(0x06);
    ASSERT_EQ(b.log.size(), 1u);
    EXPECT_EQ(b.log[0].kind, Kind::pic_command);
    EXPECT_EQ(b.log[0].value, 0x06);
    // The host's time has already moved one write past the edge that completed the command, hence
    // the subtraction.
    EXPECT_EQ(b.log[0].t, b.host->now() - PicHost::write_ns);  // the sixth falling edge
}

struct LoadCase {
    std::uint16_t frame;  // the 16 bits clocked, start bit first
    std::uint16_t latched;
};

std::ostream& operator<<(std::ostream& os, const LoadCase& c)
{
    return os << std::hex << "frame 0x" << c.frame << " latches 0x" << c.latched;
}

class LoadFrame : public testing::TestWithParam<LoadCase> {};

// The frame is sent lowest bit first, so the latched word is (frame >> 1) & 0x3FFF. For 0x5554
// that gives 0x2AAA; for 0x8001 the shift drops the start bit and the mask drops the stop bit,
// leaving 0.
TEST_P(LoadFrame, DataBitsAreClocks2To15)
{
    Bench b;
    b.host->enter();
    b.host->command(load_program);
    b.host->clock_bits(GetParam().frame, 16);
    const auto loads = b.events(Kind::pic_load);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].value, GetParam().latched);
}

INSTANTIATE_TEST_SUITE_P(Pic, LoadFrame,
                         testing::Values(LoadCase{0x7FFE, 0x3FFF},  // all data bits
                                         LoadCase{0x8001, 0x0000},  // start and stop ignored
                                         LoadCase{0xFFFF, 0x3FFF},  // bit 14 lands on the stop bit
                                         LoadCase{0x5554, 0x2AAA}, LoadCase{0x0002, 0x0001}));

// The first four codes take no data frame, so they can follow one another directly. Load Program
// takes 16 more clocks, and the wire still shows the host's own bits through them because the chip
// just listens.
TEST(PicFrames, EchoIsWhatTheHostDrivesWhenTheChipIsSilent)
{
    Bench b;
    b.host->enter();
    for (std::uint16_t code : {0x06, 0x3F, 0x15, 0x01})
        EXPECT_EQ(b.host->command(code), code) << code;
    b.host->command(load_program);
    EXPECT_EQ(b.host->clock_bits(0x2468, 16), 0x2468);
}

TEST(PicFrames, ReadDrivesFromClock2ToClock15)
{
    Bench b;
    b.poke(0, 0x2A5A);
    b.host->enter();
    b.host->command(read_program);
    // Host drives 0 for start and stop: the wire then shows the host, not the chip.
    std::vector<bool> wire, pulled;
    // The chip can pull the line low but leaves a 1 to the line itself, so the host has to let the
    // line be high on clocks 2 to 15 to see the chip's bits. Sampling happens while the clock is
    // high, after the rising edge on which the chip sets its bit.
    for (int clock = 1; clock <= 16; ++clock) {
        const bool host_level = clock != 1 && clock != 16;
        b.host->set_data(host_level);
        b.host->set_clock(true);
        wire.push_back(b.host->sample());
        pulled.push_back(b.chip->pulls_data_low());
        b.host->set_clock(false);
    }
    for (int clock = 1; clock <= 16; ++clock) {
        const int i = clock - 1;
        if (clock == 1 || clock == 16) {
            EXPECT_FALSE(wire[i]) << clock;
            EXPECT_FALSE(pulled[i]) << clock;
        } else {
            // Word bit n appears on clock n + 2. For 0x2A5A, bit 0 is 0, so clock 2 reads low and
            // the chip is pulling; bit 1 is 1, so clock 3 reads high with the chip off the line.
            const bool bit = (0x2A5A >> (clock - 2)) & 1;
            EXPECT_EQ(wire[i], bit) << clock;
            EXPECT_EQ(pulled[i], !bit) << clock;
        }
    }
    // The line has to be free after clock 16, or the chip would hold down the bits of the host's
    // next command.
    EXPECT_FALSE(b.chip->pulls_data_low());
    const auto reads = b.events(Kind::pic_read);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].value, 0x2A5A);
}

// The second read works only if the first one used up exactly 16 clocks. One clock more or less
// would shift the increment command, and the address or the word would come out wrong.
TEST(PicFrames, ReadReturnsTheWordAndFramesStayAligned)
{
    Bench b;
    b.poke(0, 0x0123);
    b.poke(1, 0x3210);
    b.host->enter();
    EXPECT_EQ(b.host->read(read_program), 0x0123);
    b.host->increment();
    EXPECT_EQ(b.host->read(read_program), 0x3210);
}

// If the chip expected a data frame after one of these codes, it would swallow the clocks of the
// following commands and the final read would fail. 0x22 equals Load Program plus a top bit, and
// 0x18 is a command this part lacks; neither may act here.
TEST(PicFrames, UnknownCommandsTakeNoDataFrame)
{
    Bench b;
    b.poke(0, 0x0555);
    b.host->enter();
    for (std::uint16_t code : {0x0A, 0x0C, 0x22, 0x3F, 0x18})
        b.host->command(code);
    EXPECT_EQ(b.host->read(read_program), 0x0555);
    EXPECT_EQ(b.chip->pc(), 0);
}

TEST(PicFrames, IgnoringTopBitsDecodesTheLowBits)
{
    PicConfig cfg;
    cfg.ignore_command_top_bits = true;
    Bench b(cfg);
    b.poke(0, 0x0555);
    b.host->enter();
    // 0x24 is 0x20 | 0x04, so dropping the top bit leaves Read Program. The host still clocks a
    // full read frame, which the chip must answer as it would for 0x04.
    EXPECT_EQ(b.host->read(0x24), 0x0555);                      // 0x24 acts as 0x04
    ASSERT_EQ(b.events(Kind::pic_command).back().value, 0x24);  // logged as received
}

TEST(PicFrames, DataWrittenWithTheFallingEdgeIsTooLate)
{
    Bench b;
    b.host->enter();
    // Command 0x06 (bits 0,1,1,0,0,0), but each bit's data flips in the write
    // that lowers the clock.
    for (int i = 0; i < 6; ++i) {
        const bool bit = (0x06 >> i) & 1;
        b.host->set_data(bit);
        b.host->set_clock(true);
        // Lowers the clock and flips the data in a single write. The chip must take the level from
        // before that write; taking the new one would turn 0x06 into its six-bit complement 0x39,
        // and the address would not move to 1.
        b.host->write(true, true, false, !bit);
    }
    ASSERT_EQ(b.events(Kind::pic_command).size(), 1u);
    EXPECT_EQ(b.events(Kind::pic_command)[0].value, 0x06);
    EXPECT_EQ(b.chip->pc(), 1);
}

TEST(PicFrames, OwnPullNotificationsDoNotClock)
{
    Bench b;
    b.poke(0, 0x0000);
    b.host->enter();
    b.host->command(read_program);
    b.host->clock_bits(0x0001, 2);  // the chip now pulls low
    ASSERT_TRUE(b.chip->pulls_data_low());
    const Pins w = b.host->wire();
    // Changes the data level alone and leaves the clock as it is, like the echo the chip gets when
    // its own pull moves the line. The read must stay on the same bit, so the chip is still
    // pulling after both calls.
    Pins up = w;
    up.data = true;
    b.chip->lines_changed(w, up, b.host->now());
    b.chip->lines_changed(up, w, b.host->now());
    EXPECT_TRUE(b.chip->pulls_data_low());
    EXPECT_EQ(b.chip->pc(), 0);
}

// ---- programming cycle ----

struct CycleCase {
    PicVariant variant;
    BoardTime wait;
    bool programmed;
};

std::ostream& operator<<(std::ostream& os, const CycleCase& c)
{
    return os << name(c.variant) << " waits " << c.wait << " ns";
}

class Cycle : public testing::TestWithParam<CycleCase> {};

// The increment's clock edges are what cut a running cycle. The 50 ms wait afterwards shows that a
// cut cycle stays cut and does not finish later. The cell is inspected directly, so no read frame
// can disturb the outcome.
TEST_P(Cycle, NextFrameBeforeTheTimeIsUpLeavesTheCell)
{
    Bench b(variant(GetParam().variant));
    b.host->enter();
    b.host->load(load_program, 0x1234);
    b.host->command(begin);
    b.host->wait(GetParam().wait);
    b.host->increment();  // the next frame
    b.host->wait(50 * ms);
    EXPECT_EQ(b.chip->stored_word(0), GetParam().programmed ? 0x1234 : 0x3FFF);
}

// The cases 5 us short leave room for the host's own writes before the next clock edge and still
// miss the deadline. The same 8 ms is enough for the 16F84A but not for the 16C84, so the time has
// to come from the part.
INSTANTIATE_TEST_SUITE_P(
    Pic, Cycle,
    testing::Values(CycleCase{PicVariant::pic16f84, 0, false}, CycleCase{PicVariant::pic16f84, 10 * ms - 5000, false},
                    CycleCase{PicVariant::pic16f84, 10 * ms, true}, CycleCase{PicVariant::pic16c84, 8 * ms, false},
                    CycleCase{PicVariant::pic16f84a, 8 * ms - 5000, false},
                    CycleCase{PicVariant::pic16f84a, 8 * ms, true}, CycleCase{PicVariant::pic16x64, 10 * ms, true}));

// Nothing moves on the lines between the two waits, so the cycle has to end on elapsed time alone.
// At 5 ms the cell still holds its old value: the new word appears when the cycle ends, not when
// it begins.
TEST(PicCycle, TimePassedCompletesWithoutAnotherEdge)
{
    Bench b;
    b.host->enter();
    b.host->load(load_program, 0x0042);
    b.host->command(begin);
    b.host->wait(5 * ms);
    EXPECT_TRUE(b.chip->cycle_running());
    EXPECT_EQ(b.chip->stored_word(0), 0x3FFF);
    b.host->wait(5 * ms);
    EXPECT_FALSE(b.chip->cycle_running());
    EXPECT_EQ(b.chip->stored_word(0), 0x0042);
}

// 15 ms would be plenty for the part's own 10 ms cycle, so the erased word shows that the
// configured 20 ms replaced it.
TEST(PicCycle, ConfiguredTimeOverridesThePart)
{
    PicConfig cfg;
    cfg.program_time_ns = 20 * ms;
    Bench b(cfg);
    b.host->enter();
    b.program(load_program, 0x0001, 15 * ms);
    b.host->increment();
    EXPECT_EQ(b.chip->stored_word(0), 0x3FFF);
}

// A data EEPROM byte has a cycle of its own: a 20 ms part still takes a program
// word in its 10 ms, and a byte only once its 20 ms are up.
TEST(PicCycle, DataBytesTakeTheirOwnTime)
{
    struct Row {
        PicVariant variant;
        BoardTime data_time;  // 0: the part's own
        BoardTime wait;
        bool programmed;
    };
    // The pair at 20 ms separates the two settings: after 15 ms the byte is still 0xFF, though a
    // program word would long be done, and after 20 ms it is 0x5A. A data time of 0 falls back to
    // the part's own.
    const Row rows[] = {{PicVariant::pic16f84, 0, 10 * ms - 5000, false},
                        {PicVariant::pic16f84, 0, 10 * ms, true},
                        {PicVariant::pic16f84a, 0, 8 * ms, true},
                        {PicVariant::pic16f84, 20 * ms, 15 * ms, false},
                        {PicVariant::pic16f84, 20 * ms, 20 * ms, true}};
    for (const Row& r : rows) {
        PicConfig cfg = variant(r.variant);
        cfg.data_time_ns = r.data_time;
        Bench b(cfg);
        b.host->enter();
        b.program(load_program, 0x0123, 10 * ms);
        b.program(load_data, 0x5A, r.wait);
        b.host->increment();
        b.host->wait(50 * ms);
        // Checked in every row: the word got 10 ms, so a data time of 20 ms must not slow it down.
        // Word and byte share address 0 because nothing increments between them.
        EXPECT_EQ(b.chip->stored_word(0), 0x0123) << name(r.variant) << " " << r.data_time << " " << r.wait;
        EXPECT_EQ(b.chip->data_byte(0), r.programmed ? 0x5A : 0xFF)
            << name(r.variant) << " " << r.data_time << " " << r.wait;
    }
}

// The old word is 0x0000 and the new one 0x1111, so 0x3FFF can only come from the erase half of
// the cycle, with the write half lost.
TEST(PicCycle, CutShortCanLeaveTheCellErased)
{
    PicConfig cfg;
    cfg.cut_cycle = CutCycle::erased;
    Bench b(cfg);
    b.poke(0, 0x0000);
    b.host->enter();
    b.program(load_program, 0x1111, 1 * ms);
    b.host->increment();
    EXPECT_EQ(b.chip->stored_word(0), 0x3FFF);
}

// A Begin uses up the load before it. If the latch stayed valid, the second Begin would copy
// 0x0111 into word 1.
TEST(PicCycle, BeginWithoutAFreshLoadProgramsNothing)
{
    Bench b;
    b.host->enter();
    b.program(load_program, 0x0111);
    b.host->increment();
    b.host->command(begin);
    b.host->wait(15 * ms);
    EXPECT_EQ(b.chip->stored_word(0), 0x0111);
    EXPECT_EQ(b.chip->stored_word(1), 0x3FFF);
}

// Losing power has to clear three things: the running cycle, the address and the loaded word. Word
// 2 shows that the cycle did not finish while the chip was off, and word 0 would become 0x0777 if
// the latch had survived.
TEST(PicCycle, PowerDownMidCycleAbortsAndForgetsEverything)
{
    Bench b;
    b.host->enter();
    b.host->increment(2);
    b.host->load(load_program, 0x0777);
    b.host->command(begin);
    b.host->power_down();
    b.host->wait(20 * ms);
    EXPECT_EQ(b.chip->stored_word(2), 0x3FFF);
    b.host->enter();
    EXPECT_EQ(b.chip->pc(), 0);
    b.host->command(begin);  // the latch did not survive
    b.host->wait(15 * ms);
    EXPECT_EQ(b.chip->stored_word(0), 0x3FFF);
}

struct TargetCase {
    const char* name;
    int increments_after_load_config;  // -1: stay in program/data space
    std::uint16_t load_code;
    std::uint16_t value;
    std::uint16_t read_code;
    std::uint16_t read_back;
};

std::ostream& operator<<(std::ostream& os, const TargetCase& c) { return os << c.name; }

class BeginTarget : public testing::TestWithParam<TargetCase> {};

// Load Configuration moves the address to 0x2000, so 1, 4, 7 and 8 increments reach 0x2001,
// 0x2004, 0x2007 and 0x2008. The last load before Begin picks program or data memory. At 0x2004
// and 0x2008 there is no cell: the write is dropped and the read gives 0x3FFF.
TEST_P(BeginTarget, WritesTheCellOfTheLoadAndAddress)
{
    const TargetCase& c = GetParam();
    Bench b;
    b.host->enter();
    if (c.increments_after_load_config >= 0) {
        b.host->load(load_config, 0x3FFF);
        b.host->increment(c.increments_after_load_config);
    } else {
        b.host->increment(5);
    }
    b.program(c.load_code, c.value);
    EXPECT_EQ(b.host->read(c.read_code), c.read_back);
}

INSTANTIATE_TEST_SUITE_P(Pic, BeginTarget,
                         testing::Values(TargetCase{"program_word", -1, load_program, 0x2ABC, read_program, 0x2ABC},
                                         TargetCase{"data_byte_low_8_bits", -1, load_data, 0x3F5A, read_data, 0x005A},
                                         TargetCase{"id_word", 1, load_program, 0x1234, read_program, 0x1234},
                                         TargetCase{"config_word", 7, load_program, 0x3FF1, read_program, 0x3FF1},
                                         TargetCase{"unimplemented_2004", 4, load_program, 0x0000, read_program,
                                                    0x3FFF},
                                         TargetCase{"past_config_word", 8, load_program, 0x0000, read_program, 0x3FFF}),
                         [](const auto& info) { return std::string(info.param.name); });

// Load Configuration does two jobs, moving the address to 0x2000 and latching its data, so a Begin
// straight after it writes the first ID word without a second load.
TEST(PicCycle, LoadConfigurationLatchesTheFirstIdWord)
{
    Bench b;
    b.host->enter();
    b.program(load_config, 0x000A);
    EXPECT_EQ(b.chip->stored_word(0x2000), 0x000A);
}

// Begin Programming Only (0x18) writes without the erase half, so it can only
// clear bits, in half the cycle: the 16F84A has it, the other parts ignore it.
TEST(PicCycle, ProgramOnlyIsThe16F84AsAlone)
{
    // Writing without an erase leaves the AND of old and new: 0x0FF0 & 0x3C3C = 0x0C30 for the
    // word and 0xF0 & 0x3C = 0x30 for the byte. Both old values have bits the new ones lack and
    // the other way round, so a full cycle, which would store the new value itself, could not
    // pass.
    for (PicVariant v : {PicVariant::pic16c84, PicVariant::pic16f84, PicVariant::pic16f84a, PicVariant::pic16x64}) {
        const bool has_it = v == PicVariant::pic16f84a;
        Bench b(variant(v));
        b.poke(0, 0x0FF0);
        b.image[b.image.size() - 64] = 0xF0;
        b.host->enter();
        b.host->load(load_program, 0x3C3C);
        b.host->command(begin_only);
        b.host->wait(4 * ms);
        b.host->load(load_data, 0x3C);  // the next frame: a longer cycle would be cut
        b.host->command(begin_only);
        b.host->wait(4 * ms);
        b.host->increment();
        EXPECT_EQ(b.chip->stored_word(0), has_it ? 0x0C30 : 0x0FF0) << name(v);
        EXPECT_EQ(b.chip->data_byte(0), has_it ? 0x30 : 0xF0) << name(v);
    }
}

// ---- bulk and whole-chip erase ----

// The counter in the configuration space (after Load Configuration) takes the ID
// words along; the configuration word and the data EEPROM always stay.
TEST(PicErase, BulkEraseProgramMemoryTakesTheIdsFromTheConfigSpace)
{
    for (bool config_space : {false, true}) {
        Bench b;
        b.poke(0, 0x0001);
        b.poke(1023, 0x0002);
        b.poke(b.config_index(0x2000), 0x0003);
        b.poke(b.config_index(0x2003), 0x0004);
        b.poke(b.config_index(0x2007), 0x3FF1);
        b.image[b.image.size() - 64] = 0x12;
        b.host->enter();
        // The load chooses what gets erased: Load Configuration puts the address in the
        // configuration space, Load Program leaves it in program memory. The bulk command then
        // only arms the erase, and Begin starts it.
        b.host->load(config_space ? load_config : load_program, 0x3FFF);
        b.host->command(bulk_program);
        b.host->command(begin);
        b.host->wait(10 * ms);
        EXPECT_EQ(b.chip->stored_word(0), 0x3FFF) << config_space;
        EXPECT_EQ(b.chip->stored_word(1023), 0x3FFF) << config_space;
        EXPECT_EQ(b.chip->stored_word(0x2000), config_space ? 0x3FFF : 0x0003) << config_space;
        EXPECT_EQ(b.chip->stored_word(0x2003), config_space ? 0x3FFF : 0x0004) << config_space;
        EXPECT_EQ(b.chip->stored_word(0x2007), 0x3FF1) << config_space;
        EXPECT_EQ(b.chip->data_byte(0), 0x12) << config_space;
    }
}

// The last byte of the image is data byte 63, so clearing it and finding 0xFF afterwards shows the
// erase reaching the end of the EEPROM.
TEST(PicErase, BulkEraseDataMemoryLeavesProgram)
{
    Bench b;
    b.poke(0, 0x0001);
    b.image[b.image.size() - 1] = 0x00;
    b.host->enter();
    b.host->load(load_data, 0xFF);
    b.host->command(bulk_data);
    b.host->command(begin);
    b.host->wait(10 * ms);
    EXPECT_EQ(b.chip->data_byte(63), 0xFF);
    EXPECT_EQ(b.chip->stored_word(0), 0x0001);
}

// 20 ms is twice a full cycle, so the wait would have been long enough if the bulk command started
// the erase by itself.
TEST(PicErase, BulkEraseNeedsBeginProgramming)
{
    Bench b;
    b.poke(0, 0x0001);
    b.host->enter();
    b.host->load(load_program, 0x3FFF);
    b.host->command(bulk_program);
    b.host->wait(20 * ms);
    EXPECT_EQ(b.chip->stored_word(0), 0x0001);
}

// Load Configuration, up to 0x2007, 0x01 0x07 0x08, wait, 0x01 0x07.
void whole_chip_erase(Bench& b, BoardTime wait, int increments = 7)
{
    // Seven increments from 0x2000 reach 0x2007, where the sequence takes effect; a test passes 6
    // to stop one short. The closing 0x01 is the next frame after Begin, so a `wait` shorter than
    // the cycle makes it cut the erase.
    b.host->load(load_config, 0x3FFF);
    b.host->increment(increments);
    b.host->command(0x01);
    b.host->command(0x07);
    b.host->command(begin);
    b.host->wait(wait);
    b.host->command(0x01);
    b.host->command(0x07);
}

struct Protected {
    explicit Protected(PicVariant v) : b(variant(v))
    {
        // Puts a known value in a program word, an ID word and a data byte, so each area can show
        // whether it was erased. Protection comes straight from set_code_protected(), with no
        // frames on the wire, and holds before the chip enters programming mode.
        b.poke(0, 0x1555);
        b.poke(b.config_index(0x2001), 0x0005);
        b.image[b.image.size() - 64] = 0x42;
        b.chip->set_code_protected();
    }
    Bench b;
};

TEST(PicErase, WholeChipEraseClearsEverythingAndProtection)
{
    Protected p(PicVariant::pic16f84);
    Bench& b = p.b;
    ASSERT_TRUE(b.chip->code_protected());
    b.host->enter();
    whole_chip_erase(b, 10 * ms);
    EXPECT_FALSE(b.chip->code_protected());
    EXPECT_EQ(b.chip->stored_word(0), 0x3FFF);
    EXPECT_EQ(b.chip->stored_word(0x2001), 0x3FFF);
    EXPECT_EQ(b.chip->stored_word(0x2007), 0x3FFF);
    EXPECT_EQ(b.chip->data_byte(0), 0xFF);
    // and the chip takes program writes again, from where the sequence left PC
    b.program(load_program, 0x3FF5);
    EXPECT_EQ(b.chip->stored_word(0x2007), 0x3FF5);
}

// Program memory, IDs and configuration word go every time; the data EEPROM only
// when the sequence turns protection off, unless the part erases it always.
TEST(PicErase, WholeChipEraseTakesTheDataWhenItUnprotects)
{
    struct Row {
        bool was_protected;
        EraseData setting;
        bool data_erased;
    };
    const Row rows[] = {{false, EraseData::unprotecting, false},
                        {true, EraseData::unprotecting, true},
                        {false, EraseData::always, true},
                        {true, EraseData::always, true}};
    for (const Row& r : rows) {
        PicConfig cfg;
        cfg.erase_data = r.setting;
        Bench b(cfg);
        b.poke(0, 0x1555);
        b.poke(b.config_index(0x2001), 0x0005);
        b.image[b.image.size() - 64] = 0x42;
        if (r.was_protected)
            b.chip->set_code_protected();
        b.host->enter();
        whole_chip_erase(b, 10 * ms);
        const std::string row = std::to_string(r.was_protected) + " " + std::to_string(static_cast<int>(r.setting));
        EXPECT_FALSE(b.chip->code_protected()) << row;
        EXPECT_EQ(b.chip->stored_word(0), 0x3FFF) << row;
        EXPECT_EQ(b.chip->stored_word(0x2001), 0x3FFF) << row;
        EXPECT_EQ(b.chip->stored_word(0x2007), 0x3FFF) << row;
        EXPECT_EQ(b.chip->data_byte(0), r.data_erased ? 0xFF : 0x42) << row;
    }
}

// The closing commands arrive after 5 ms of a 10 ms cycle. The erase must do all or nothing: a
// partial one that cleared the configuration word first would unprotect the chip with its program
// still in place.
TEST(PicErase, WholeChipEraseCutShortErasesNothing)
{
    Protected p(PicVariant::pic16f84);
    p.b.host->enter();
    whole_chip_erase(p.b, 5 * ms);
    EXPECT_TRUE(p.b.chip->code_protected());
    EXPECT_EQ(p.b.chip->stored_word(0), 0x1555);
}

// Six increments stop at 0x2006, so the same commands must not erase anything, and the Begin among
// them must not write there either.
TEST(PicErase, WholeChipEraseNeedsPcAt2007)
{
    Bench b;
    b.poke(0, 0x0001);
    b.host->enter();
    whole_chip_erase(b, 10 * ms, 6);
    EXPECT_EQ(b.chip->stored_word(0), 0x0001);
    EXPECT_EQ(b.chip->stored_word(0x2006), 0x3FFF);
}

// ---- code protection ----

struct ProtectionCase {
    PicVariant variant;
    std::uint16_t config;
    bool protects;
};

std::ostream& operator<<(std::ostream& os, const ProtectionCase& c)
{
    return os << name(c.variant) << " config 0x" << std::hex << c.config;
}

class Protection : public testing::TestWithParam<ProtectionCase> {};

TEST_P(Protection, ProtectedChipReadsZeroAndRefusesProgramWrites)
{
    const ProtectionCase& c = GetParam();
    Bench b(variant(c.variant));
    b.poke(0, 0x1555);
    b.poke(b.config_index(0x2007), c.config);
    // Set after the chip was built and checked before any frame, so protection has to follow the
    // stored configuration word and not a copy taken at construction.
    EXPECT_EQ(b.chip->code_protected(), c.protects);
    b.host->enter();
    EXPECT_EQ(b.host->read(read_program), c.protects ? 0 : 0x1555);
    b.host->increment();
    b.program(load_program, 0x0AAA);
    EXPECT_EQ(b.chip->stored_word(1), c.protects ? 0x3FFF : 0x0AAA);
}

// The parts differ in which bits count. 0x3FEF has just bit 4 clear, which protects the 16C84 but
// not the 16F84, while 0x000F, with bits 4 to 13 clear, protects the 16F84.
INSTANTIATE_TEST_SUITE_P(Pic, Protection,
                         testing::Values(ProtectionCase{PicVariant::pic16c84, 0x3FEF, true},
                                         ProtectionCase{PicVariant::pic16c84, 0x000F | 0x0010, false},
                                         ProtectionCase{PicVariant::pic16f84, 0x000F, true},
                                         ProtectionCase{PicVariant::pic16f84, 0x3FEF, false},
                                         ProtectionCase{PicVariant::pic16f84a, 0x0000, true},
                                         ProtectionCase{PicVariant::pic16x64, 0x000B, true},
                                         ProtectionCase{PicVariant::pic16x64, 0x2000, false}));

// Starting from the erased 0x3FFF, the 16C84 loses bit 4 alone and the 16F84 loses bits 4 to 13.
// The low four bits must stay as they were.
TEST(PicProtection, SetCodeProtectedClearsOnlyTheCpBits)
{
    Bench c84(variant(PicVariant::pic16c84));
    c84.chip->set_code_protected();
    EXPECT_EQ(c84.chip->stored_word(0x2007), 0x3FEF);
    Bench f84;
    f84.chip->set_code_protected();
    EXPECT_EQ(f84.chip->stored_word(0x2007), 0x000F);
}

// The second write is the one that matters: 0x3FFF in the configuration word would set the
// protection bits again, so accepting it would unprotect the chip without an erase.
TEST(PicProtection, ConfigWordStaysButIdsStayWritable)
{
    Protected p(PicVariant::pic16f84);
    Bench& b = p.b;
    b.host->enter();
    b.program(load_config, 0x0007);
    b.host->increment(7);
    b.program(load_program, 0x3FFF);
    EXPECT_EQ(b.chip->stored_word(0x2000), 0x0007);
    EXPECT_TRUE(b.chip->code_protected());
}

// The programmer no longer reaches the data EEPROM: reads give 0 (the upper bits
// too), and neither a byte write nor the bulk data erase changes a byte.
TEST(PicProtection, DataEepromReadsZeroAndTakesNoWrites)
{
    for (PicVariant v : {PicVariant::pic16c84, PicVariant::pic16f84, PicVariant::pic16f84a}) {
        PicConfig cfg = variant(v);
        // On an unprotected chip this makes the upper bits of a data read show as ones, so a plain
        // 0 proves that protection overrides the setting.
        cfg.data_upper_bits = 0x3F;
        Bench b(cfg);
        b.image[b.image.size() - 64] = 0x42;
        b.image[b.image.size() - 63] = 0x43;
        b.chip->set_code_protected();
        b.host->enter();
        EXPECT_EQ(b.host->read(read_data), 0) << name(v);
        b.program(load_data, 0x99);
        b.host->load(load_data, 0xFF);
        b.host->command(bulk_data);
        b.host->command(begin);
        b.host->wait(10 * ms);
        EXPECT_EQ(b.chip->data_byte(0), 0x42) << name(v);
        EXPECT_EQ(b.chip->data_byte(1), 0x43) << name(v);
    }
}

// Same sequence as an ordinary bulk erase, with the full cycle time allowed, so the refusal is due
// to protection alone.
TEST(PicProtection, BulkProgramEraseIsRefused)
{
    Protected p(PicVariant::pic16f84);
    p.b.host->enter();
    p.b.host->load(load_program, 0x3FFF);
    p.b.host->command(bulk_program);
    p.b.host->command(begin);
    p.b.host->wait(10 * ms);
    EXPECT_EQ(p.b.chip->stored_word(0), 0x1555);
}

TEST(PicProtection, C84CanBeSetToScramble)
{
    PicConfig cfg = variant(PicVariant::pic16c84);
    cfg.protected_read = ProtectedRead::scrambled;
    Bench b(cfg);
    b.poke(0, 0x3F80 | 0x0055);  // high seven 0x7F, low seven 0x55
    b.chip->set_code_protected();
    b.host->enter();
    // The scrambled read XORs the upper and lower seven bits and puts the result in both halves:
    // 0x7F ^ 0x55 = 0x2A, and 0x2A | (0x2A << 7) = 0x152A.
    const std::uint16_t s = 0x7F ^ 0x55;
    EXPECT_EQ(b.host->read(read_program), s | (s << 7));
}

// Bits 5 to 13 read as ones whatever is stored: 0x001B | 0x3FE0 = 0x3FFB. Bit 2, which is clear,
// comes through and shows that the low five bits are the stored ones.
TEST(PicConfigWord, C84ReadsUnusedBitsAsOne)
{
    Bench b(variant(PicVariant::pic16c84));
    b.poke(b.config_index(0x2007), 0x001B);
    b.host->enter();
    b.host->load(load_config, 0x3FFF);
    b.host->increment(7);
    EXPECT_EQ(b.host->read(read_program), 0x3FFB);
}

// ---- address counter ----

struct MirrorCase {
    PicVariant variant;
    int increments;
    std::uint16_t expect;  // word 0 holds 0x0100, word 0x400 (2K parts) 0x0200
};

std::ostream& operator<<(std::ostream& os, const MirrorCase& c)
{
    return os << name(c.variant) << " after " << c.increments << " increments";
}

class ProgramMirror : public testing::TestWithParam<MirrorCase> {};

TEST_P(ProgramMirror, LowBitsAddressTheArray)
{
    Bench b(variant(GetParam().variant));
    b.poke(0, 0x0100);
    if (GetParam().variant == PicVariant::pic16x64)
        b.poke(0x400, 0x0200);
    b.host->enter();
    b.host->increment(GetParam().increments);
    EXPECT_EQ(b.host->read(read_program), GetParam().expect);
}

// With 1024 words, address 0x400 falls back on word 0; with 2048 words it is a word of its own,
// and 0x800 is the first to repeat. 0x2000 increments bring the counter round to 0, not into the
// configuration space.
INSTANTIATE_TEST_SUITE_P(Pic, ProgramMirror,
                         testing::Values(MirrorCase{PicVariant::pic16f84, 0x400, 0x0100},
                                         MirrorCase{PicVariant::pic16x64, 0x400, 0x0200},
                                         MirrorCase{PicVariant::pic16x64, 0x800, 0x0100},
                                         MirrorCase{PicVariant::pic16f84, 0x2000, 0x0100}));

TEST(PicAddress, ProgramSpaceWrapsToZero)
{
    Bench b;
    b.host->enter();
    b.host->increment(0x1FFF);
    EXPECT_EQ(b.chip->pc(), 0x1FFF);
    b.host->increment();
    EXPECT_EQ(b.chip->pc(), 0x0000);
}

// Together with the program-space wrap this shows that increments alone do not cross between the
// two spaces: the low 13 bits count round and the bit that selects the space stays.
TEST(PicAddress, ConfigSpaceWrapsTo2000)
{
    Bench b;
    b.poke(b.config_index(0x2000), 0x0009);
    b.host->enter();
    b.host->load(load_config, 0x3FFF);
    b.host->increment(0x1FFF);
    EXPECT_EQ(b.chip->pc(), 0x3FFF);
    b.host->increment();
    EXPECT_EQ(b.chip->pc(), 0x2000);
    EXPECT_EQ(b.host->read(read_program), 0x0009);
}

struct DeviceIdCase {
    PicVariant variant;
    std::uint16_t revision;
    std::uint16_t id;
};

std::ostream& operator<<(std::ostream& os, const DeviceIdCase& c)
{
    return os << name(c.variant) << " revision " << c.revision;
}

class DeviceId : public testing::TestWithParam<DeviceIdCase> {};

// The 16F84A combines 0x0560 with the revision, so revision 3 reads 0x0563. The other parts ignore
// the setting and read as erased.
TEST_P(DeviceId, Only16F84AHasOneAnd2006IsReadOnly)
{
    PicConfig cfg = variant(GetParam().variant);
    cfg.device_revision = GetParam().revision;
    Bench b(cfg);
    b.host->enter();
    b.host->load(load_config, 0x3FFF);
    b.host->increment(6);
    EXPECT_EQ(b.host->read(read_program), GetParam().id);
    b.program(load_program, 0x0000);
    EXPECT_EQ(b.host->read(read_program), GetParam().id);
    // The device ID comes from the configuration and not from the image, whose word for 0x2006
    // stays erased even on the 16F84A.
    EXPECT_EQ(b.chip->stored_word(0x2006), 0x3FFF);
}

INSTANTIATE_TEST_SUITE_P(Pic, DeviceId,
                         testing::Values(DeviceIdCase{PicVariant::pic16f84a, 0, 0x0560},
                                         DeviceIdCase{PicVariant::pic16f84a, 3, 0x0563},
                                         DeviceIdCase{PicVariant::pic16f84, 3, 0x3FFF},
                                         DeviceIdCase{PicVariant::pic16c84, 0, 0x3FFF}));

// 0x45 & 0x3F = 5, so an address beyond the 64 bytes comes round to byte 5.
TEST(PicAddress, DataMemoryUsesLowSixBitsOfPc)
{
    Bench b;
    b.image[b.image.size() - 64 + 5] = 0xA5;
    b.host->enter();
    b.host->increment(0x45);
    EXPECT_EQ(b.host->read(read_data), 0x00A5);
}

TEST(PicAddress, DataSettingsShowUpperBitsAndNarrowTheWindow)
{
    PicConfig cfg;
    cfg.data_upper_bits = 0x3F;
    cfg.data_address_mask = 0x3FFF;  // only PC 0x00-0x3F reach a byte
    Bench b(cfg);
    b.image[b.image.size() - 64 + 5] = 0x00;
    b.host->enter();
    b.host->increment(5);
    EXPECT_EQ(b.host->read(read_data), 0x3F00);
    // Takes the address from 5 to 0x45. Under the default six-bit rule that is byte 5 again, but
    // with the wide mask it is past the 64 bytes, so the read gives 0x3FFF.
    b.host->increment(0x40);
    EXPECT_EQ(b.host->read(read_data), 0x3FFF);
    b.program(load_data, 0x11);
    // A write outside the window must be dropped too; had it come round to byte 5, the byte would
    // now be 0x11.
    EXPECT_EQ(b.chip->data_byte(5), 0x00);
}

}  // namespace
}  // namespace sim
