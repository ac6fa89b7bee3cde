// The flash successors of the 16x84 on the one model: what each family does
// differently where a host could get it wrong (entry order, commands, cycle
// times, what an erase takes, protection, sizes and IDs).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/pic14.h"
#include "tests/sim/pic_bench.h"
#include "tests/sim/pic_host.h"

namespace sim {
namespace {

using namespace test;

const char* const part_names[] = {"16C84",   "16F84",   "16F84A",  "16x64",  "16F83",  "16F627", "16F628",
                                  "16F627A", "16F628A", "16F648A", "12F629", "12F675", "16F630", "16F676"};
const char* name(PicVariant v) { return part_names[static_cast<std::size_t>(v)]; }

using V = PicVariant;

// ---- sizes, IDs, configuration bits ----

TEST(Pic14Parts, SizesIdsAndTheConfigurationBitsTheyHave)
{
    struct Row {
        V v;
        std::size_t words, data;
        std::uint16_t erased_config;  // unimplemented bits read 0
        std::uint16_t id;             // 0: none
    };
    // clang-format off
    const Row rows[] = {
        {V::pic16f83,   512,  64,  0x3FFF, 0},
        {V::pic16f627,  1024, 128, 0x3DFF, 0x07A0}, {V::pic16f628,  2048, 128, 0x3DFF, 0x07C0},
        {V::pic16f627a, 1024, 128, 0x21FF, 0x1040}, {V::pic16f628a, 2048, 128, 0x21FF, 0x1060},
        {V::pic16f648a, 4096, 256, 0x21FF, 0x1100},
        {V::pic12f629,  1024, 128, 0x31FF, 0x0F80}, {V::pic12f675,  1024, 128, 0x31FF, 0x0FC0},
        {V::pic16f630,  1024, 128, 0x31FF, 0x10C0}, {V::pic16f676,  1024, 128, 0x31FF, 0x10E0},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(name(r.v));
        EXPECT_EQ(pic_image_size(r.v), 2 * (r.words + 8) + r.data);
        PicConfig cfg;
        cfg.device_revision = 5;
        Bench b(r.v, cfg);
        EXPECT_EQ(b.read_word(config_address), r.erased_config);
        b.write_config(0x3FFF);
        EXPECT_EQ(b.read_word(config_address), r.erased_config) << "written bits the part lacks read 0";
        EXPECT_EQ(b.read_word(0x2006), r.id ? r.id | 5 : 0x3FFF);
        if (r.id) {
            EXPECT_NE(b.read_word(0x2004), 0x3FFF) << "reserved words are not blank";
            EXPECT_NE(b.read_word(0x2005), 0x3FFF);
        }
        b.go_to(static_cast<std::uint16_t>(r.words));  // the array's size mirrors word 0
        b.program(load_program, 0x0ABC);
        EXPECT_EQ(b.chip->stored_word(0), 0x0ABC);
    }
}

TEST(Pic14Parts, DataEepromSizeAndWrap)
{
    struct Row {
        V v;
        std::size_t size;
    };
    for (const Row r : {Row{V::pic16f83, 64}, Row{V::pic16f628, 128}, Row{V::pic16f628a, 128}, Row{V::pic16f648a, 256},
                        Row{V::pic12f675, 128}}) {
        SCOPED_TRACE(name(r.v));
        Bench b(r.v);
        b.go_to(static_cast<std::uint16_t>(r.size - 1));
        b.program(load_data, 0x11);
        b.host->increment();  // the size: byte 0 again
        b.program(load_data, 0x5A);
        EXPECT_EQ(b.chip->data_byte(r.size - 1), 0x11);
        EXPECT_EQ(b.chip->data_byte(0), 0x5A);
        b.go_to(static_cast<std::uint16_t>(r.size));
        EXPECT_EQ(b.host->read(read_data) & 0xFF, 0x5A);
    }
    // Every counter bit counting: past the end is no byte.
    PicConfig every_bit;
    every_bit.data_address_mask = 0x3FFF;
    Bench all(V::pic16f628a, every_bit);
    all.go_to(0x80);
    all.program(load_data, 0x5A);
    EXPECT_EQ(all.host->read(read_data) & 0xFF, 0xFF);
    EXPECT_EQ(all.chip->data_byte(0), 0xFF);
}

// ---- entry ----

enum class Order { vdd_first, vpp_first, together };

struct EntryRow {
    V v;
    std::uint16_t config;
    Order order;
    bool enters;
};

std::ostream& operator<<(std::ostream& os, const EntryRow& r)
{
    const char* orders[] = {"Vdd-first", "Vpp-first", "together"};
    return os << name(r.v) << " config " << std::hex << r.config << " " << orders[static_cast<int>(r.order)];
}

class Pic14EntryOrder : public testing::TestWithParam<EntryRow> {};

TEST_P(Pic14EntryOrder, OrderAndTheProgramThatRunsFirst)
{
    const EntryRow& r = GetParam();
    Bench b(r.v);
    b.poke_config(r.config);
    PicHost& h = *b.host;
    if (r.order == Order::vdd_first)
        h.write(true, false, false, false);
    if (r.order == Order::vpp_first) {
        h.write(false, true, false, false);
        h.wait(1 * ms);
    }
    h.write(true, true, false, false);
    h.wait(100 * us);
    EXPECT_EQ(b.chip->in_programming_mode(), r.enters);
    if (r.enters) {
        h.load(load_config, 0x3FFF);
        h.increment(7);
        EXPECT_EQ(h.read(read_program), r.config & b.info.config_stored);
    }
}

// 0x3FDC: internal oscillator, I/O on its pins, MCLR off; 0x3FDD the same with CLKOUT.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Parts, Pic14EntryOrder, testing::Values(
    EntryRow{V::pic16f84,   0x3FFF, Order::vpp_first, false},
    EntryRow{V::pic16f83,   0x3FFF, Order::vpp_first, false},
    EntryRow{V::pic16f83,   0x3FFF, Order::vdd_first, true},
    EntryRow{V::pic16f628a, 0x3FFF, Order::vdd_first, true},
    EntryRow{V::pic16f628a, 0x3FFF, Order::vpp_first, true},
    EntryRow{V::pic16f628a, 0x3FDC, Order::vdd_first, false},
    EntryRow{V::pic16f628a, 0x3FDD, Order::vdd_first, false},
    EntryRow{V::pic16f628a, 0x3FDC, Order::vpp_first, true},
    EntryRow{V::pic16f628a, 0x3FDC, Order::together,  true},
    EntryRow{V::pic16f628a, 0x3FFC, Order::vdd_first, true},   // MCLR on
    EntryRow{V::pic16f628a, 0x3FDE, Order::vdd_first, true},   // RC oscillator
    EntryRow{V::pic16f627,  0x3FDC, Order::vdd_first, false},
    EntryRow{V::pic16f627,  0x3FDC, Order::vpp_first, true},
    EntryRow{V::pic12f675,  0x3FDC, Order::vdd_first, false},
    EntryRow{V::pic12f675,  0x3FDD, Order::vdd_first, false},
    EntryRow{V::pic12f675,  0x3FDB, Order::vdd_first, true},   // external clock
    EntryRow{V::pic16f676,  0x3FDC, Order::vpp_first, true}));
// clang-format on

// Vpp-first: the lines' hold runs from the supply, the later of the two.
TEST(Pic14Entry, HoldCountsFromTheSupplyWhenItComesLast)
{
    Bench b(V::pic16f628a);
    b.host->write(false, true, false, false);
    b.host->wait(1 * ms);
    b.host->write(true, true, false, false);
    b.host->set_clock(true);
    EXPECT_FALSE(b.chip->in_programming_mode());
}

// ---- commands ----

TEST(Pic14Commands, FamiliesIgnoreTheCommandsTheyLack)
{
    for (V v : {V::pic16f627a, V::pic16f628a, V::pic16f648a}) {
        SCOPED_TRACE(name(v));
        Bench b(v);
        b.host->enter();
        b.host->load(load_program, 0x1234);
        b.host->command(begin_only);
        b.host->wait(20 * ms);
        EXPECT_EQ(b.chip->stored_word(0), 0x3FFF) << "no Begin Programming Only";
        b.program(load_program, 0x0042);
        EXPECT_EQ(b.chip->stored_word(0), 0x0042) << "frames stay aligned";
    }
    // Without 0x01/0x07 a protected part stays protected: 0x08 at 0x2007 only tries the word.
    for (V v : {V::pic16f628a, V::pic12f675}) {
        SCOPED_TRACE(name(v));
        Bench b(v);
        b.chip->set_code_protected();
        b.go_to(config_address);
        b.host->command(setup_1);
        b.host->command(setup_2);
        b.host->load(load_program, 0x3FFF);
        b.host->command(setup_1);
        b.host->command(setup_2);
        b.host->command(begin);
        b.host->wait(20 * ms);
        b.host->command(setup_1);
        b.host->command(setup_2);
        b.host->wait(20 * ms);
        EXPECT_TRUE(b.chip->code_protected());
    }
}

// ---- cycle times ----

struct CycleRow {
    V v;
    std::uint16_t load;
    std::uint16_t command;
    BoardTime wait;
    bool done;
};

std::ostream& operator<<(std::ostream& os, const CycleRow& r)
{
    return os << name(r.v) << " load " << r.load << " command " << r.command << " waits " << r.wait << " ns";
}

class Pic14CycleTime : public testing::TestWithParam<CycleRow> {};

// The next frame cuts a cycle that has not had its time.
TEST_P(Pic14CycleTime, NextFrameBeforeTheTimeIsUpLeavesTheCell)
{
    const CycleRow& r = GetParam();
    Bench b(r.v);
    b.host->enter();
    b.host->load(r.load, 0x12);
    b.host->command(r.command);
    b.host->wait(r.wait);
    b.host->increment();
    b.host->wait(50 * ms);
    const std::uint16_t cell = r.load == load_data ? b.chip->data_byte(0) : b.chip->stored_word(0);
    EXPECT_EQ(cell, r.done ? 0x12 : (r.load == load_data ? 0xFF : 0x3FFF));
}

constexpr BoardTime early = 5 * us;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Parts, Pic14CycleTime, testing::Values(
    CycleRow{V::pic16f627,  load_program, begin,      13 * ms - early, false},
    CycleRow{V::pic16f627,  load_program, begin,      13 * ms,         true},
    CycleRow{V::pic16f628,  load_data,    begin,      13 * ms - early, false},
    CycleRow{V::pic16f628,  load_data,    begin,      13 * ms,         true},
    CycleRow{V::pic16f627,  load_program, begin_only, 8 * ms - early,  false},
    CycleRow{V::pic16f627,  load_program, begin_only, 8 * ms,          true},
    CycleRow{V::pic16f628a, load_program, begin,      4 * ms - early,  false},
    CycleRow{V::pic16f628a, load_program, begin,      4 * ms,          true},
    CycleRow{V::pic16f648a, load_data,    begin,      6 * ms - early,  false},
    CycleRow{V::pic16f648a, load_data,    begin,      6 * ms,          true},
    CycleRow{V::pic12f675,  load_program, begin,      3 * ms - early,  false},
    CycleRow{V::pic12f675,  load_program, begin,      3 * ms,          true},
    CycleRow{V::pic16f630,  load_data,    begin,      6 * ms - early,  false},
    CycleRow{V::pic16f630,  load_data,    begin,      6 * ms,          true}));
// clang-format on

// 12F629/675, 16F630/676: 0x18 runs until End Programming, which must not begin
// before tPROG2 (2 ms); anything else ends the cycle with the cell unprogrammed.
TEST(Pic14Cycle, ExternallyTimedCycleNeedsItsEndInTime)
{
    enum class End { end_programming, other_command, mclr_low, power_down };
    struct Row {
        BoardTime wait;
        End end;
        bool done;
    };
    const Row rows[] = {
        {2 * ms, End::end_programming, true}, {2 * ms - early, End::end_programming, false},
        {10 * ms, End::other_command, false}, {10 * ms, End::mclr_low, false},
        {10 * ms, End::power_down, false},
    };
    for (V v : {V::pic12f629, V::pic16f676}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(name(v)) + " end " + std::to_string(static_cast<int>(r.end)) + " after " +
                         std::to_string(r.wait));
            Bench b(v);
            b.host->enter();
            b.host->load(load_program, 0x1234);
            b.host->command(begin_only);
            EXPECT_TRUE(b.chip->cycle_running());
            b.host->wait(r.wait);
            EXPECT_TRUE(b.chip->cycle_running()) << "time alone ends nothing";
            switch (r.end) {
            case End::end_programming: b.host->command(end_programming); break;
            case End::other_command: b.host->increment(); break;
            case End::mclr_low: b.host->set_vpp(false); break;
            case End::power_down: b.host->power_down(); break;
            }
            b.host->wait(10 * ms);
            EXPECT_EQ(b.chip->stored_word(0), r.done ? 0x1234 : 0x3FFF);
            EXPECT_FALSE(b.chip->cycle_running());
        }
    }
    // Elsewhere 0x0A is no command: the 16F627's own 0x18 is self-timed.
    Bench f627(V::pic16f627);
    f627.host->enter();
    f627.host->load(load_program, 0x1234);
    f627.host->command(begin_only);
    f627.host->wait(8 * ms);
    EXPECT_EQ(f627.chip->stored_word(0), 0x1234);
}

// ---- bulk erase ----

// A part holding a program word, an ID, a configuration and a data byte.
struct Filled : Bench {
    explicit Filled(V v, std::uint16_t config = 0x3FF7) : Bench(v)
    {
        poke_word(0, 0x0123);
        poke_word(info.program_words, 0x0005);  // 0x2000
        poke_config(config & info.config_stored);
        image[2 * (info.program_words + 8)] = 0x55;
    }
    std::uint16_t id() const { return chip->stored_word(0x2000); }
};

// 0x09 from the configuration space takes the IDs and the configuration word,
// from program space the program alone; 0x0B the data. Families 3 and 4 start
// them at once; family 2 needs Begin Programming.
TEST(Pic14Erase, WhatEachBulkEraseTakes)
{
    struct Row {
        V v;
        bool needs_begin;
        BoardTime time;
    };
    for (const Row r : {Row{V::pic16f627, true, 5 * ms}, Row{V::pic16f628a, false, 6 * ms},
                        Row{V::pic16f648a, false, 6 * ms}, Row{V::pic12f629, false, 6 * ms}}) {
        SCOPED_TRACE(name(r.v));
        const std::uint16_t erased_config = r.v == V::pic12f629 ? 0x31FF : r.v == V::pic16f627 ? 0x3DFF : 0x21FF;
        auto erase = [&](Bench& b, std::uint16_t load, std::uint16_t command, BoardTime wait) {
            b.host->enter();
            b.host->load(load, 0x3FFF);
            b.host->command(command);
            if (r.needs_begin)
                b.host->command(begin);
            b.host->wait(wait);
            b.host->increment();  // the next frame
        };
        Filled cut(r.v);
        erase(cut, load_config, bulk_program, r.time - early);
        EXPECT_EQ(cut.chip->stored_word(0), 0x0123) << "cut short";

        Filled program(r.v);
        erase(program, load_program, bulk_program, r.time);
        EXPECT_EQ(program.chip->stored_word(0), 0x3FFF);
        EXPECT_EQ(program.id(), 0x0005);
        EXPECT_EQ(program.stored_config(), 0x3FF7 & erased_config);

        Filled all(r.v);
        erase(all, load_config, bulk_program, r.time);
        EXPECT_EQ(all.chip->stored_word(0), 0x3FFF);
        EXPECT_EQ(all.id(), 0x3FFF);
        EXPECT_EQ(all.stored_config(), erased_config);
        EXPECT_EQ(all.chip->data_byte(0), 0x55);
        erase(all, load_data, bulk_data, r.time);
        EXPECT_EQ(all.chip->data_byte(0), 0xFF);

        if (r.needs_begin) {
            Filled alone(r.v);
            alone.host->enter();
            alone.host->load(load_config, 0x3FFF);
            alone.host->command(bulk_program);
            alone.host->wait(20 * ms);
            EXPECT_EQ(alone.chip->stored_word(0), 0x0123) << "0x09 only selects the erase";
        }
    }
}

// The erases take the factory calibration: a host that does not keep it loses it.
TEST(Pic14Erase, CalibrationGoesWithTheErases)
{
    for (V v : {V::pic12f675, V::pic16f630}) {
        SCOPED_TRACE(name(v));
        Bench b(v);
        b.chip->set_calibration(0x3430, 2);
        EXPECT_EQ(b.read_word(0x03FF), 0x3430);
        EXPECT_EQ(b.read_word(config_address), 0x21FF);

        b.host->enter();
        b.host->load(load_program, 0x3FFF);
        b.host->command(bulk_program);
        b.host->wait(10 * ms);
        EXPECT_EQ(b.read_word(0x03FF), 0x3FFF) << "the program erase takes OSCCAL";
        EXPECT_EQ(b.read_word(config_address), 0x21FF);

        b.host->enter();
        b.host->load(load_config, 0x3FFF);
        b.host->command(bulk_program);
        b.host->wait(10 * ms);
        EXPECT_EQ(b.read_word(config_address), 0x31FF) << "the configuration erase sets the bandgap bits";
    }
    Bench none(V::pic16f628a);
    none.chip->set_calibration(0x3430, 2);
    EXPECT_EQ(none.chip->stored_word(0x03FF), 0x3FFF) << "no calibration on the part";
    EXPECT_EQ(none.stored_config(), 0x21FF);
}

// 16F627/628: 0x01, 0x07, 0x08 at 0x2007 (a load before) erases everything in
// 15 ms; the data EEPROM only when the part was protected.
TEST(Pic14Erase, F627DisableSequence)
{
    struct Row {
        std::uint16_t config;
        BoardTime wait;
        bool erased;
        bool data_erased;
    };
    const Row rows[] = {
        {0x01FF, 15 * ms, true, true},
        {0x3FFF, 15 * ms, true, false},
        {0x01FF, 15 * ms - early, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.config);
        Filled b(V::pic16f628, r.config);
        b.go_to(config_address);
        b.host->load(load_program, 0x3FFF);
        b.host->command(setup_1);
        b.host->command(setup_2);
        b.host->command(begin);
        b.host->wait(r.wait);
        b.host->command(setup_1);
        b.host->command(setup_2);
        EXPECT_EQ(b.chip->stored_word(0), r.erased ? 0x3FFF : 0x0123);
        EXPECT_EQ(b.id(), r.erased ? 0x3FFF : 0x0005);
        EXPECT_EQ(b.stored_config(), r.erased ? 0x3DFF : (r.config & 0x3DFF));
        EXPECT_EQ(b.chip->data_byte(0), r.data_erased ? 0xFF : 0x55);
    }
}

// ---- protection ----

// Which program words each configuration protects: they read 0 and keep their value.
TEST(Pic14Protection, ProtectedRangesReadZeroAndTakeNoWrites)
{
    struct Row {
        V v;
        std::uint16_t config;
        std::size_t from;  // the part's size: nothing protected
    };
    // clang-format off
    const Row rows[] = {
        {V::pic16f628,  0x03FF, 0},      {V::pic16f628,  0x17FF, 0x200}, {V::pic16f628, 0x2BFF, 0x400},
        {V::pic16f627,  0x17FF, 0x200},  {V::pic16f627,  0x2BFF, 1024},
        {V::pic16f628,  0x33FF, 0},      // either copy protects on its own
        {V::pic16f628,  0x3BFF, 0x400},
        {V::pic16f628,  0x3EFF, 2048},   // data only
        {V::pic16f627a, 0x1FFF, 0},      {V::pic16f648a, 0x3FFF, 4096},
        {V::pic12f629,  0x3F7F, 0},      {V::pic16f676,  0x3FFF, 1024},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(name(r.v)) + " config " + std::to_string(r.config));
        Bench b(r.v);
        b.poke_config(r.config & b.info.config_stored);
        if (r.from > 0)
            b.poke_word(r.from - 1, 0x0111);
        if (r.from < b.info.program_words)
            b.poke_word(r.from, 0x0222);
        EXPECT_EQ(b.chip->code_protected(), r.from < b.info.program_words);
        if (r.from > 0) {
            EXPECT_EQ(b.read_word(static_cast<std::uint16_t>(r.from - 1)), 0x0111);
            b.program(load_program, 0x0001);
            EXPECT_EQ(b.chip->stored_word(static_cast<std::uint16_t>(r.from - 1)), 0x0001);
        }
        if (r.from < b.info.program_words) {
            EXPECT_EQ(b.read_word(static_cast<std::uint16_t>(r.from)), 0);
            b.program(load_program, 0x0001);
            EXPECT_EQ(b.chip->stored_word(static_cast<std::uint16_t>(r.from)), 0x0222);
        }
    }
}

// CPD guards the data EEPROM (reads 0, takes no write or erase); the
// configuration word and IDs stay readable, and only an erase changes the word.
TEST(Pic14Protection, DataProtectionAndTheWayOut)
{
    struct Row {
        V v;
        bool config_erase_unprotects;
    };
    for (const Row r : {Row{V::pic16f627, false}, Row{V::pic16f628a, true}, Row{V::pic12f675, true}}) {
        SCOPED_TRACE(name(r.v));
        Filled b(r.v, 0x3EFF);
        EXPECT_FALSE(b.chip->code_protected());
        EXPECT_TRUE(b.chip->data_protected());
        b.host->enter();
        EXPECT_EQ(b.host->read(read_data), 0);
        b.program(load_data, 0x11);
        EXPECT_EQ(b.chip->data_byte(0), 0x55);
        b.host->enter();
        b.host->load(load_data, 0xFF);
        b.host->command(bulk_data);
        if (r.v == V::pic16f627)
            b.host->command(begin);
        b.host->wait(20 * ms);
        EXPECT_EQ(b.chip->data_byte(0), 0x55) << "0x0B refused";
        EXPECT_EQ(b.read_word(0), 0x0123) << "the program is not protected";

        b.chip->set_code_protected();
        const std::uint16_t protected_config = b.stored_config();
        EXPECT_EQ(b.read_word(config_address), protected_config);
        EXPECT_EQ(b.read_word(0x2000), 0x0005);
        b.write_config(0x3FFF);
        EXPECT_EQ(b.stored_config(), protected_config) << "the word is changed only by an erase";

        b.host->enter();
        b.host->load(load_config, 0x3FFF);
        b.host->command(bulk_program);
        if (r.v == V::pic16f627)
            b.host->command(begin);
        b.host->wait(20 * ms);
        EXPECT_EQ(b.chip->code_protected(), !r.config_erase_unprotects);
        EXPECT_EQ(b.chip->data_byte(0), 0x55) << "the program erase leaves the data";
    }
}

}  // namespace
}  // namespace sim
