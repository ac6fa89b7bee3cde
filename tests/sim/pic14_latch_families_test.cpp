// The 16F87x, 16F87xA, 16F87/88, 16F818/819 and 16F88x on the one model: where a
// host could get them wrong (write latches, End Programming and its time, 0x18
// that only clears bits, the erases, CONFIG2, the 16F88x calibration word, the
// 16F87x's two protection copies).
#include <gtest/gtest.h>

#include <string>

#include "sim/pic14.h"
#include "tests/sim/pic_bench.h"
#include "tests/sim/pic_host.h"

namespace sim {
namespace {

using namespace test;
using V = PicVariant;

constexpr std::uint16_t end_17 = 0x17, chip_erase = 0x1F;
constexpr BoardTime early = 5 * us;

const char* name(V v) { return pic_variant_info(v).name; }
const PicFamilyInfo& family(V v) { return pic_family_of(v); }

// The family's way to write what was loaded: 0x18 and End Programming where
// 0x08 only erases, 0x08 and its wait elsewhere.
void write_loaded(Bench& b)
{
    if (family(b.info.variant).begin == BeginCycle::erase) {
        b.host->command(begin_only);
        b.host->wait(2 * ms);
        b.host->command(end_17);
    } else {
        b.host->command(begin);
        b.host->wait(20 * ms);
    }
}

void write_at(Bench& b, std::uint16_t address, std::uint16_t code, std::uint16_t value)
{
    b.go_to(address);
    b.host->load(code, value);
    write_loaded(b);
}

// Fills the block from `base`, one load per latch, and writes it from its last word.
void write_block(Bench& b, std::uint16_t base, std::uint16_t first_value)
{
    b.go_to(base);
    for (std::size_t i = 0; i < b.info.latches; ++i) {
        if (i)
            b.host->increment();
        b.host->load(load_program, static_cast<std::uint16_t>(first_value + i));
    }
    write_loaded(b);
}

const V new_parts[] = {V::pic16f873a, V::pic16f874a, V::pic16f876a, V::pic16f877a, V::pic16f87,
                       V::pic16f88,   V::pic16f818,  V::pic16f819,  V::pic16f882,  V::pic16f883,
                       V::pic16f884,  V::pic16f886,  V::pic16f887,  V::pic16f870,  V::pic16f871,
                       V::pic16f872,  V::pic16f873,  V::pic16f874,  V::pic16f876,  V::pic16f877};

// ---- sizes, IDs, configuration words ----

TEST(Pic14LatchParts, SizesIdsAndConfigurationWords)
{
    struct Row {
        V v;
        std::size_t words, data, latches;
        std::uint16_t id, config1, config2;  // config: the erased words (unimplemented bits 0); 0: no CONFIG2
    };
    // clang-format off
    const Row rows[] = {
        {V::pic16f873a, 4096, 128, 8, 0x0E40, 0x2FCF, 0},      {V::pic16f874a, 4096, 128, 8, 0x0E60, 0x2FCF, 0},
        {V::pic16f876a, 8192, 256, 8, 0x0E00, 0x2FCF, 0},      {V::pic16f877a, 8192, 256, 8, 0x0E20, 0x2FCF, 0},
        {V::pic16f87,   4096, 256, 4, 0x0720, 0x3FFF, 0x0003}, {V::pic16f88,   4096, 256, 4, 0x0760, 0x3FFF, 0x0003},
        {V::pic16f818,  1024, 128, 4, 0x04C0, 0x3FFF, 0},      {V::pic16f819,  2048, 256, 4, 0x04E0, 0x3FFF, 0},
        {V::pic16f882,  2048, 128, 4, 0x2000, 0x3FFF, 0x0700}, {V::pic16f883,  4096, 256, 4, 0x2020, 0x3FFF, 0x0700},
        {V::pic16f884,  4096, 256, 4, 0x2040, 0x3FFF, 0x0700}, {V::pic16f886,  8192, 256, 8, 0x2060, 0x3FFF, 0x0700},
        {V::pic16f887,  8192, 256, 8, 0x2080, 0x3FFF, 0x0700},
        {V::pic16f870,  2048, 64,  1, 0x0D00, 0x3BFF, 0},      {V::pic16f871,  2048, 64,  1, 0x0D20, 0x3BFF, 0},
        {V::pic16f872,  2048, 64,  1, 0x08E0, 0x3BFF, 0},      {V::pic16f873,  4096, 128, 1, 0x0960, 0x3BFF, 0},
        {V::pic16f874,  4096, 128, 1, 0x0920, 0x3BFF, 0},      {V::pic16f876,  8192, 256, 1, 0x09E0, 0x3BFF, 0},
        {V::pic16f877,  8192, 256, 1, 0x09A0, 0x3BFF, 0},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(name(r.v));
        EXPECT_EQ(pic_image_size(r.v), 2 * (r.words + 10) + r.data) << "ten words from 0x2000";
        EXPECT_EQ(pic_variant_info(r.v).latches, r.latches);
        PicConfig cfg;
        cfg.device_revision = 0x1F;
        Bench b(r.v, cfg);
        const std::uint16_t revision = family(r.v).revision_mask;
        EXPECT_EQ(b.read_word(0x2006), r.id | revision) << "the revision's bits, no more";
        EXPECT_EQ(b.read_word(config_address), r.config1);
        EXPECT_EQ(b.read_word(0x2008), r.config2 ? r.config2 : 0x3FFF);
        write_at(b, config_address, load_program, 0x3FFF);
        EXPECT_EQ(b.read_word(config_address), r.config1) << "written bits the part lacks read 0";
        write_at(b, 0x2008, load_program, 0x3FFF);
        EXPECT_EQ(b.read_word(0x2008), r.config2 ? r.config2 : 0x3FFF);
        if (r.config2) {
            write_at(b, 0x2008, load_program, 0x0000);
            EXPECT_EQ(b.read_word(0x2008), 0) << "CONFIG2 is a cell";
        }
        if (r.words < 0x2000) {  // the array's size mirrors word 0 (8K parts span the whole counter)
            b.go_to(static_cast<std::uint16_t>(r.words + r.latches - 1));
            b.host->load(load_program, 0x0ABC);
            write_loaded(b);
            EXPECT_EQ(b.chip->stored_word(static_cast<std::uint16_t>(r.latches - 1)), 0x0ABC);
        }
        write_at(b, static_cast<std::uint16_t>(r.data), load_data, 0x5A);
        EXPECT_EQ(b.chip->data_byte(0), 0x5A) << "the data EEPROM's size is byte 0 again";
    }
}

// ---- write latches ----

// A block is written whole from its last word; elsewhere a programming command
// writes nothing, and latches not loaded since the last write hold their old words.
TEST(Pic14Latches, BlockWrittenFromItsLastWordWithStaleLatches)
{
    for (V v : new_parts) {
        const std::size_t n = pic_variant_info(v).latches;
        if (n == 1)
            continue;
        SCOPED_TRACE(name(v));
        Bench b(v);
        const auto base = static_cast<std::uint16_t>(2 * n);
        write_block(b, base, 0x0100);
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_EQ(b.chip->stored_word(static_cast<std::uint16_t>(base + i)), 0x0100 + i);

        // Not on the block's last word: nothing, not even the word at the PC.
        write_at(b, static_cast<std::uint16_t>(base + n), load_program, 0x0222);
        write_at(b, static_cast<std::uint16_t>(base + 2 * n - 2), load_program, 0x0333);
        for (std::size_t i = n; i < 2 * n; ++i)
            EXPECT_EQ(b.chip->stored_word(static_cast<std::uint16_t>(base + i)), 0x3FFF);

        // One word loaded, the PC moved to the last word: the others get the latches' old words.
        b.go_to(static_cast<std::uint16_t>(base + n));
        b.host->load(load_program, 0x0444);
        b.host->increment(static_cast<int>(n - 1));
        write_loaded(b);
        EXPECT_EQ(b.chip->stored_word(static_cast<std::uint16_t>(base + n)), 0x0444);
        EXPECT_EQ(b.chip->stored_word(static_cast<std::uint16_t>(base + 2 * n - 2)), 0x0333) << "stale latch";
        EXPECT_EQ(b.chip->stored_word(static_cast<std::uint16_t>(base + 2 * n - 1)), 0x0100 + n - 1)
            << "the block's last latch from the first block";
    }
}

// Configuration space has no latches: a word there is written where the PC is.
TEST(Pic14Latches, IdWordsAreWrittenOneAtATime)
{
    for (V v : {V::pic16f877a, V::pic16f88, V::pic16f819, V::pic16f887}) {
        SCOPED_TRACE(name(v));
        Bench b(v);
        write_at(b, 0x2001, load_program, 0x0011);
        EXPECT_EQ(b.chip->stored_word(0x2001), 0x0011);
        EXPECT_EQ(b.chip->stored_word(0x2003), 0x3FFF);
    }
}

// ---- cycles ----

struct TimedRow {
    V v;
    std::uint16_t load;
    std::uint16_t command;
    BoardTime wait;
    std::uint16_t end;  // the next command (0x06: Increment Address, no End Programming)
    bool done;
};

std::ostream& operator<<(std::ostream& os, const TimedRow& r)
{
    return os << name(r.v) << " load " << r.load << " command " << r.command << " waits " << r.wait << " ns, then "
              << r.end;
}

class Pic14LatchCycle : public testing::TestWithParam<TimedRow> {};

// Self-timed cycles are cut by the next frame; externally timed ones need their
// own End Programming, no sooner than their time.
TEST_P(Pic14LatchCycle, CellWrittenOnlyWithItsTime)
{
    const TimedRow& r = GetParam();
    Bench b(r.v);
    const auto last = static_cast<std::uint16_t>(b.info.latches - 1);
    b.go_to(r.load == load_data ? 0 : last);
    b.host->load(r.load, 0x12);
    b.host->command(r.command);
    b.host->wait(r.wait);
    b.host->command(r.end);
    b.host->wait(50 * ms);
    const std::uint16_t cell = r.load == load_data ? b.chip->data_byte(0) : b.chip->stored_word(last);
    EXPECT_EQ(cell, r.done ? 0x12 : (r.load == load_data ? 0xFF : 0x3FFF));
}

constexpr std::uint16_t inc = 0x06;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Parts, Pic14LatchCycle, testing::Values(
    // 16F87xA: 0x08 self-timed 10 ms, 0x18 until 0x17 after 1 ms.
    TimedRow{V::pic16f877a, load_program, begin,      10 * ms - early, inc,             false},
    TimedRow{V::pic16f877a, load_program, begin,      10 * ms,         inc,             true},
    TimedRow{V::pic16f873a, load_data,    begin,      10 * ms - early, inc,             false},
    TimedRow{V::pic16f873a, load_data,    begin,      10 * ms,         inc,             true},
    TimedRow{V::pic16f876a, load_program, begin_only, 1 * ms - early,  end_17,          false},
    TimedRow{V::pic16f876a, load_program, begin_only, 1 * ms,          end_17,          true},
    TimedRow{V::pic16f876a, load_program, begin_only, 10 * ms,         end_programming, false},
    TimedRow{V::pic16f874a, load_data,    begin_only, 1 * ms,          end_17,          true},
    TimedRow{V::pic16f874a, load_data,    begin_only, 10 * ms,         inc,             false},
    // 16F87/88, 16F818/819: 0x18 until 0x17 after 1 ms.
    TimedRow{V::pic16f88,   load_program, begin_only, 1 * ms - early,  end_17,          false},
    TimedRow{V::pic16f88,   load_program, begin_only, 1 * ms,          end_17,          true},
    TimedRow{V::pic16f87,   load_data,    begin_only, 1 * ms,          end_17,          true},
    TimedRow{V::pic16f818,  load_program, begin_only, 1 * ms - early,  end_17,          false},
    TimedRow{V::pic16f819,  load_program, begin_only, 1 * ms,          end_17,          true},
    TimedRow{V::pic16f819,  load_program, begin_only, 10 * ms,         inc,             false},
    // 16F88x: 0x08 self-timed 3 ms (data 6 ms), 0x18 until 0x0A after 2.5 ms.
    TimedRow{V::pic16f886,  load_program, begin,      3 * ms - early,  inc,             false},
    TimedRow{V::pic16f886,  load_program, begin,      3 * ms,          inc,             true},
    TimedRow{V::pic16f882,  load_data,    begin,      6 * ms - early,  inc,             false},
    TimedRow{V::pic16f882,  load_data,    begin,      6 * ms,          inc,             true},
    TimedRow{V::pic16f887,  load_program, begin_only, 2'500 * us - early, end_programming, false},
    TimedRow{V::pic16f887,  load_program, begin_only, 2'500 * us,      end_programming, true},
    TimedRow{V::pic16f884,  load_program, begin_only, 10 * ms,         end_17,          false},
    // 16F870-877: 0x08 self-timed 8 ms (data too), 0x18 self-timed 4 ms.
    TimedRow{V::pic16f877,  load_program, begin,      8 * ms - early,  inc,             false},
    TimedRow{V::pic16f877,  load_program, begin,      8 * ms,          inc,             true},
    TimedRow{V::pic16f870,  load_data,    begin,      8 * ms - early,  inc,             false},
    TimedRow{V::pic16f870,  load_data,    begin,      8 * ms,          inc,             true},
    TimedRow{V::pic16f873,  load_program, begin_only, 4 * ms - early,  inc,             false},
    TimedRow{V::pic16f873,  load_program, begin_only, 4 * ms,          inc,             true}));
// clang-format on

// A board whose erase half runs first: a block cut short is left erased whole.
TEST(Pic14LatchCycle, CutBlockLeftErasedWhereTheEraseRanFirst)
{
    PicConfig cfg;
    cfg.cut_cycle = CutCycle::erased;
    Bench b(V::pic16f877a, cfg);
    write_block(b, 8, 0x0100);
    b.go_to(15);
    b.host->load(load_program, 0x0222);
    b.host->command(begin);
    b.host->wait(1 * ms);
    b.host->increment();
    EXPECT_EQ(b.chip->stored_word(8), 0x3FFF);
    EXPECT_EQ(b.chip->stored_word(15), 0x3FFF);
}

// 0x18 cannot set bits without an erase: the cell becomes old AND new. 0x08
// erases first where it writes (16F87xA, 16F870-877, and data bytes), not on the
// 16F88x's program memory.
TEST(Pic14LatchCycle, ProgramOnlyClearsBitsAndBeginErasesFirstWhereItDoes)
{
    struct Row {
        V v;
        std::uint16_t address;
        std::uint16_t load;
        bool begin_erases;  // 0x08 over 0x0F0F with 0x30F0 gives 0x30F0, not 0x0000
    };
    // clang-format off
    const Row rows[] = {
        {V::pic16f877a, 0x0007, load_program, true}, {V::pic16f877a, 0x2002, load_program, true},
        {V::pic16f877a, 0,      load_data,    true},
        {V::pic16f88,   0x0003, load_program, false}, {V::pic16f818,  0x2000, load_program, false},
        {V::pic16f88,   0,      load_data,    false},
        {V::pic16f887,  0x0007, load_program, false}, {V::pic16f882,  0x2008, load_program, false},
        {V::pic16f883,  0,      load_data,    true},
        {V::pic16f877,  0x0000, load_program, true}, {V::pic16f871,  0x2001, load_program, true},
        {V::pic16f876,  0,      load_data,    true},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(name(r.v)) + " at " + std::to_string(r.address) + " load " + std::to_string(r.load));
        Bench b(r.v);
        const bool data = r.load == load_data;
        const auto cell = [&] { return data ? std::uint16_t{b.chip->data_byte(0)} : b.chip->stored_word(r.address); };
        const std::uint16_t first = data ? 0x0F : 0x0F0F, second = data ? 0x3C : 0x30F0;
        // The configuration words keep only their bits.
        const std::uint16_t bits = r.address == 0x2008   ? family(r.v).config2_mask
                                   : r.address == 0x2007 ? b.info.config_stored
                                                         : 0x3FFF;
        write_at(b, r.address, r.load, first);
        b.go_to(r.address);
        b.host->load(r.load, second);
        b.host->command(begin_only);
        b.host->wait(5 * ms);
        b.host->command(family(r.v).end_code ? family(r.v).end_code : inc);
        b.host->wait(20 * ms);
        EXPECT_EQ(cell(), first & second & bits) << "0x18: old AND new";
        if (family(r.v).begin == BeginCycle::erase)
            continue;  // 0x08 only erases there: its own test
        b.go_to(r.address);
        b.host->load(r.load, second);
        b.host->command(begin);
        b.host->wait(20 * ms);
        EXPECT_EQ(cell(), (r.begin_erases ? second : first & second) & bits);
    }
}

// ---- 16F87/88, 16F818/819: 0x08 is an erase until 0x17 ----

TEST(Pic14EraseOnly, BeginErasesTheRowTheIdWordsOrTheByte)
{
    for (V v : {V::pic16f87, V::pic16f88, V::pic16f818, V::pic16f819}) {
        SCOPED_TRACE(name(v));
        Bench b(v);
        for (std::uint16_t a : {0x1F, 0x23, 0x3F, 0x43})  // each the last word of its block
            write_at(b, a, load_program, a);
        write_at(b, 0x2003, load_program, 0x0123);
        write_at(b, 0x2007, load_program, 0x3F7F);
        write_at(b, 5, load_data, 0x42);
        write_at(b, 6, load_data, 0x43);
        const auto erase_at = [&](std::uint16_t address, std::uint16_t load, BoardTime wait) {
            b.go_to(address);
            b.host->load(load, 0x3FFF);
            b.host->command(begin);
            b.host->wait(wait);
            b.host->command(end_17);
        };
        erase_at(0x25, load_program, 1 * ms - early);
        EXPECT_EQ(b.chip->stored_word(0x23), 0x23) << "0x17 too early";
        erase_at(0x25, load_program, 1 * ms);
        EXPECT_EQ(b.chip->stored_word(0x1F), 0x1F);
        EXPECT_EQ(b.chip->stored_word(0x23), 0x3FFF) << "the 32-word row that holds the PC";
        EXPECT_EQ(b.chip->stored_word(0x3F), 0x3FFF);
        EXPECT_EQ(b.chip->stored_word(0x43), 0x43);
        erase_at(0x2007, load_program, 1 * ms);
        EXPECT_EQ(b.chip->stored_word(0x2003), 0x3FFF) << "the ID words";
        EXPECT_EQ(b.chip->stored_word(0x2007), 0x3F7F) << "not the configuration word";
        erase_at(5, load_data, 1 * ms);
        EXPECT_EQ(b.chip->data_byte(5), 0xFF);
        EXPECT_EQ(b.chip->data_byte(6), 0x43);
        write_at(b, 5, load_data, 0x42);
        EXPECT_EQ(b.chip->data_byte(5), 0x42) << "0x18 after the erase writes the byte as given";
    }
}

// ---- erases ----

void protect(Bench& b)
{
    b.chip->set_code_protected();
    ASSERT_TRUE(b.chip->code_protected());
    ASSERT_TRUE(b.chip->data_protected());
}

void fill(Bench& b)
{
    write_block(b, 0, 0x0100);
    write_at(b, 0x2000, load_program, 0x0001);
    write_at(b, 3, load_data, 0x33);
}

// Chip Erase after a load clears everything, protected or not, in its own time.
TEST(Pic14Erase, ChipEraseTakesAllOfAProtectedPart)
{
    struct Row {
        V v;
        BoardTime time;
    };
    for (const Row r : {Row{V::pic16f873a, 10 * ms}, Row{V::pic16f877a, 10 * ms}, Row{V::pic16f87, 10 * ms},
                        Row{V::pic16f88, 10 * ms}, Row{V::pic16f818, 8 * ms}, Row{V::pic16f819, 8 * ms}}) {
        SCOPED_TRACE(name(r.v));
        Bench b(r.v);
        fill(b);
        protect(b);
        const auto erase = [&](bool with_load, BoardTime wait) {
            b.go_to(0x2000);
            if (!with_load)
                b.host->enter();
            b.host->command(chip_erase);
            b.host->wait(wait);
            b.host->increment();
            b.host->wait(20 * ms);
        };
        erase(false, 20 * ms);
        EXPECT_TRUE(b.chip->code_protected()) << "no load, no erase";
        erase(true, r.time - early);
        EXPECT_TRUE(b.chip->code_protected()) << "cut short";
        erase(true, r.time);
        EXPECT_FALSE(b.chip->code_protected());
        EXPECT_FALSE(b.chip->data_protected());
        EXPECT_EQ(b.chip->stored_word(0), 0x3FFF);
        EXPECT_EQ(b.chip->stored_word(0x2000), 0x3FFF);
        EXPECT_EQ(b.chip->data_byte(3), 0xFF);
        EXPECT_EQ(b.read_word(config_address), b.info.config_stored);
    }
}

// 0x09 and 0x0B, run by 0x08 (ended by 0x17 where 0x08 only erases): refused on
// a protected part, where only Chip Erase clears it. The 16F87xA's takes the
// configuration word with program memory.
TEST(Pic14Erase, BulkErasesOfTheChipEraseFamilies)
{
    for (V v : {V::pic16f876a, V::pic16f88, V::pic16f819}) {
        SCOPED_TRACE(name(v));
        const auto bulk = [&](Bench& b, std::uint16_t code) {
            b.host->enter();
            b.host->load(load_program, 0x3FFF);
            b.host->command(code);
            b.host->command(begin);
            b.host->wait(family(v).erase_ns);
            b.host->command(end_17);
            b.host->wait(20 * ms);
        };
        Bench b(v);
        fill(b);
        write_at(b, config_address, load_program, 0x3F7F);
        bulk(b, bulk_program);
        EXPECT_EQ(b.chip->stored_word(0), 0x3FFF);
        EXPECT_EQ(b.chip->stored_word(0x2000), 0x0001) << "not the ID words";
        EXPECT_EQ(b.chip->data_byte(3), 0x33);
        EXPECT_EQ(b.chip->stored_word(config_address) == b.info.config_stored, v == V::pic16f876a);
        bulk(b, bulk_data);
        EXPECT_EQ(b.chip->data_byte(3), 0xFF);

        Bench p(v);
        fill(p);
        protect(p);
        bulk(p, bulk_program);
        bulk(p, bulk_data);
        EXPECT_EQ(p.chip->stored_word(0), 0x0100) << "refused while protected";
        EXPECT_EQ(p.chip->data_byte(3), 0x33);
    }
}

// 16F88x: 0x09 self-timed; from the configuration space it takes the IDs and the
// configuration words too, and the calibration word only with the PC on it.
TEST(Pic14Erase, F88xBulkEraseAndTheCalibrationWord)
{
    struct Row {
        std::uint16_t pc;
        bool program, ids_and_config, calibration;
    };
    const Row rows[] = {
        {0x0000, true, false, false},
        {0x2000, true, true, false},
        {0x2008, true, true, false},
        {0x2009, true, true, true},
    };
    for (V v : {V::pic16f882, V::pic16f887}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(name(v)) + " PC " + std::to_string(r.pc));
            Bench b(v);
            b.chip->set_calibration_word(0x21FF);
            fill(b);
            write_at(b, 0x2008, load_program, 0x0000);
            write_at(b, 0x2009, load_program, 0x0000);
            EXPECT_EQ(b.read_word(0x2009), 0x21FF) << "read-only to programming";
            b.go_to(r.pc);
            b.host->command(bulk_program);
            b.host->wait(6 * ms - early);
            b.host->increment();
            EXPECT_EQ(b.chip->stored_word(0), 0x0100) << "cut short";
            b.go_to(r.pc);
            b.host->command(bulk_program);
            b.host->wait(6 * ms);
            EXPECT_EQ(b.chip->stored_word(0), r.program ? 0x3FFF : 0x0100);
            EXPECT_EQ(b.chip->stored_word(0x2000), r.ids_and_config ? 0x3FFF : 0x0001);
            EXPECT_EQ(b.read_word(0x2008), r.ids_and_config ? 0x0700 : 0x0000);
            EXPECT_EQ(b.read_word(0x2009), r.calibration ? 0x3FFF : 0x21FF);
            EXPECT_EQ(b.chip->data_byte(3), 0x33);
            b.host->command(bulk_data);
            b.host->wait(6 * ms);
            EXPECT_EQ(b.chip->data_byte(3), 0xFF);
        }
    }
    // Protected: program memory alone is refused; from the configuration space it unprotects.
    Bench b(V::pic16f886);
    fill(b);
    protect(b);
    b.host->enter();
    b.host->command(bulk_program);
    b.host->command(bulk_data);
    b.host->wait(20 * ms);
    EXPECT_EQ(b.chip->stored_word(0), 0x0100);
    EXPECT_EQ(b.chip->data_byte(3), 0x33);
    b.go_to(0x2000);
    b.host->command(bulk_program);
    b.host->wait(6 * ms);
    b.host->command(bulk_data);
    b.host->wait(6 * ms);
    EXPECT_FALSE(b.chip->code_protected());
    EXPECT_EQ(b.chip->data_byte(3), 0xFF);
}

// 16F88x Row Erase: the 16 words that hold the PC, or the ID words; refused while protected.
TEST(Pic14Erase, F88xRowErase)
{
    constexpr std::uint16_t row_erase = 0x11;
    for (V v : {V::pic16f883, V::pic16f887}) {
        SCOPED_TRACE(name(v));
        Bench b(v);
        for (std::size_t base = 0x08; base < 0x28; base += b.info.latches)  // each cell holds its address
            write_block(b, static_cast<std::uint16_t>(base), static_cast<std::uint16_t>(base));
        write_at(b, 0x2002, load_program, 0x0002);
        b.go_to(0x15);
        b.host->command(row_erase);
        b.host->wait(6 * ms - early);
        b.host->increment();
        EXPECT_EQ(b.chip->stored_word(0x10), 0x10) << "cut short";
        b.go_to(0x15);
        b.host->command(row_erase);
        b.host->wait(6 * ms);
        EXPECT_EQ(b.chip->stored_word(0x0F), 0x0F);
        EXPECT_EQ(b.chip->stored_word(0x10), 0x3FFF);
        EXPECT_EQ(b.chip->stored_word(0x1F), 0x3FFF);
        EXPECT_EQ(b.chip->stored_word(0x20), 0x20);
        b.go_to(0x2007);
        b.host->command(row_erase);
        b.host->wait(6 * ms);
        EXPECT_EQ(b.chip->stored_word(0x2002), 0x0002) << "the PC past the ID words";
        b.go_to(0x2001);
        b.host->command(row_erase);
        b.host->wait(6 * ms);
        EXPECT_EQ(b.chip->stored_word(0x2002), 0x3FFF);
        protect(b);
        b.go_to(0x25);
        b.host->command(row_erase);
        b.host->wait(6 * ms);
        EXPECT_EQ(b.chip->stored_word(0x20), 0x20);
    }
}

// 16F870-877: no bulk erases; the erase sequence at 0x2007 takes program memory,
// IDs and the configuration word; after a data load, the data EEPROM alone.
TEST(Pic14Erase, F877DisableSequence)
{
    const auto sequence = [](Bench& b, std::uint16_t address, std::uint16_t load) {
        b.go_to(address);
        b.host->load(load, 0x3FFF);
        b.host->command(setup_1);
        b.host->command(setup_2);
        b.host->command(begin);
        b.host->wait(8 * ms);
        b.host->command(setup_1);
        b.host->command(setup_2);
    };
    for (V v : {V::pic16f870, V::pic16f877}) {
        SCOPED_TRACE(name(v));
        Bench b(v);
        fill(b);
        b.host->enter();
        b.host->load(load_program, 0x3FFF);
        b.host->command(bulk_program);
        b.host->command(begin);
        b.host->wait(20 * ms);
        b.host->command(bulk_data);
        b.host->wait(20 * ms);
        EXPECT_EQ(b.chip->stored_word(0), 0x3FFF) << "0x08 wrote the load: 0x09 is no command here";
        write_at(b, 0, load_program, 0x0100);
        EXPECT_EQ(b.chip->data_byte(3), 0x33);

        sequence(b, 3, load_data);
        EXPECT_EQ(b.chip->data_byte(3), 0xFF);
        EXPECT_EQ(b.chip->stored_word(0), 0x0100);
        write_at(b, 3, load_data, 0x33);

        protect(b);
        sequence(b, config_address, load_program);
        EXPECT_FALSE(b.chip->code_protected());
        EXPECT_EQ(b.chip->stored_word(0), 0x3FFF);
        EXPECT_EQ(b.chip->stored_word(0x2000), 0x3FFF);
        EXPECT_EQ(b.read_word(config_address), b.info.config_stored);
    }
}

// ---- protection ----

// 16F870-877: either CP copy protects; the 2K parts know only "all".
TEST(Pic14Protection, F877TwoCopiesAndTheirRanges)
{
    struct Row {
        V v;
        std::uint16_t config;
        std::uint16_t from;  // first protected word; the size: none
    };
    // clang-format off
    const Row rows[] = {
        {V::pic16f877, 0x3FFF, 8192}, {V::pic16f877, 0x0FCF, 0},    {V::pic16f877, 0x1FDF, 4096},
        {V::pic16f877, 0x2FEF, 7936}, {V::pic16f877, 0x3FCF, 0},    {V::pic16f877, 0x0FFF, 0},
        {V::pic16f877, 0x3FEF, 7936}, {V::pic16f873, 0x1FDF, 2048}, {V::pic16f873, 0x2FEF, 3840},
        {V::pic16f872, 0x0FCF, 0},    {V::pic16f872, 0x1FDF, 0},    {V::pic16f870, 0x2FEF, 0},
        {V::pic16f872, 0x3FFF, 2048},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(name(r.v)) + " config " + std::to_string(r.config));
        Bench b(r.v);
        write_at(b, 0, load_program, 0x0011);
        const auto top = static_cast<std::uint16_t>(b.info.program_words - 1);
        write_at(b, top, load_program, 0x0022);
        b.poke_config(r.config);
        EXPECT_EQ(protected_from(b.info, r.config), r.from);
        EXPECT_EQ(b.read_word(0), r.from == 0 ? 0 : 0x0011);
        EXPECT_EQ(b.read_word(top), r.from < b.info.program_words ? 0 : 0x0022) << "protected reads 0";
        write_at(b, top, load_program, 0x0000);
        EXPECT_EQ(b.chip->stored_word(top), r.from < b.info.program_words ? 0x0022 : 0x0000) << "and takes no write";
    }
}

// Protected parts read 0 and refuse writes to the protected cells and the configuration word.
TEST(Pic14Protection, ProtectedPartsReadZeroAndKeepTheirWords)
{
    for (V v : new_parts) {
        SCOPED_TRACE(name(v));
        Bench b(v);
        fill(b);
        protect(b);
        b.go_to(0);
        EXPECT_EQ(b.host->read(read_program), 0);
        EXPECT_EQ(b.host->read(read_data), 0);
        write_block(b, 0, 0x0000);
        write_at(b, config_address, load_program, 0x3FFF);
        write_at(b, 3, load_data, 0x00);
        EXPECT_EQ(b.chip->stored_word(0), 0x0100);
        EXPECT_TRUE(b.chip->code_protected());
        EXPECT_EQ(b.chip->data_byte(3), 0x33);
    }
}

// ---- entry ----

TEST(Pic14Entry, F88xTakesVppFirstAndTheOthersVddFirstOnly)
{
    struct Row {
        V v;
        std::uint16_t config;
        bool vpp_first;
        bool enters;
    };
    // 0x3FDC: internal oscillator with I/O on its pins, MCLR off.
    // clang-format off
    const Row rows[] = {
        {V::pic16f887,  0x3FFF, true,  true},  {V::pic16f882,  0x3FFF, false, true},
        {V::pic16f887,  0x3FDC, false, false}, {V::pic16f887,  0x3FDD, false, false},
        {V::pic16f887,  0x3FDC, true,  true},  {V::pic16f887,  0x3FFC, false, true},
        {V::pic16f877a, 0x3FFF, true,  false}, {V::pic16f877a, 0x3FFF, false, true},
        {V::pic16f88,   0x3FFF, true,  false}, {V::pic16f819,  0x3FFF, true,  false},
        {V::pic16f877,  0x3FFF, true,  false}, {V::pic16f877,  0x3FFF, false, true},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(name(r.v)) + (r.vpp_first ? " Vpp-first" : " Vdd-first") + " config " +
                     std::to_string(r.config));
        Bench b(r.v);
        b.poke_config(r.config);
        b.host->write(!r.vpp_first, r.vpp_first, false, false);
        b.host->wait(1 * ms);
        b.host->write(true, true, false, false);
        b.host->wait(100 * us);
        EXPECT_EQ(b.chip->in_programming_mode(), r.enters);
    }
}

}  // namespace
}  // namespace sim
