#include "sim/eeprom24.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/sim/i2c_test_bus.h"

namespace sim {

// Found by argument lookup, so it must sit in the enum's own namespace.
void PrintTo(EepromVariant v, std::ostream* os)
{
    constexpr const char* names[] = {"24C08", "24C16", "24C65"};
    *os << names[static_cast<int>(v)];
}

namespace {

using Kind = WireEvent::Kind;
using test::I2cTestBus;

constexpr BoardTime ms = 1'000'000;
constexpr BoardTime us = 1'000;

std::string variant_name(EepromVariant v)
{
    switch (v) {
    case EepromVariant::c24c08: return "24C08";
    case EepromVariant::c24c16: return "24C16";
    case EepromVariant::c24c65: return "24C65";
    }
    return "?";
}

EepromConfig config_for(EepromVariant v)
{
    EepromConfig c;
    c.variant = v;
    return c;
}

// The log without its times, for comparing with a table of expected events.
std::vector<WireEvent> untimed(const WireLog& log, std::size_t from = 0)
{
    std::vector<WireEvent> out;
    for (std::size_t i = from; i < log.size(); ++i) {
        WireEvent e = log[i];
        e.t = 0;
        out.push_back(e);
    }
    return out;
}

WireEvent start_ev() { return {Kind::i2c_start, 0}; }
WireEvent stop_ev() { return {Kind::i2c_stop, 0}; }
WireEvent byte_ev(std::uint16_t v, bool ack) { return {Kind::i2c_byte, 0, v, ack}; }
WireEvent read_ev(std::uint16_t v, bool ack) { return {Kind::i2c_read, 0, v, ack}; }

std::size_t count_kind(const WireLog& log, Kind kind, std::size_t from = 0)
{
    std::size_t n = 0;
    for (std::size_t i = from; i < log.size(); ++i)
        n += log[i].kind == kind;
    return n;
}

// A powered chip on an idle bus, with a fresh (erased) image.
struct Board {
    explicit Board(const EepromConfig& c = {})
        : config(c),
          image(eeprom_image_size(c.variant), 0xFF),
          chip(c, image, &log),
          bus(chip)
    {
        bus.power(true);
        bus.write(1, 1);
    }

    // Control byte and word address bytes, as the host forms them for this part.
    std::vector<std::uint8_t> header(std::size_t address) const
    {
        const auto lo = static_cast<std::uint8_t>(address & 0xFF);
        if (config.variant == EepromVariant::c24c65)
            return {0xA0, static_cast<std::uint8_t>((address >> 8) & 0x1F), lo};
        return {static_cast<std::uint8_t>(0xA0 | ((address >> 7) & 0x0E)), lo};
    }

    bool send_all(const std::vector<std::uint8_t>& bytes)
    {
        bool all = true;
        for (auto b : bytes)
            all = bus.send_byte(b) && all;
        return all;
    }

    void write(std::size_t address, const std::vector<std::uint8_t>& data)
    {
        bus.start();
        send_all(header(address));
        send_all(data);
        bus.stop();
    }

    std::vector<std::uint8_t> random_read(std::size_t address, std::size_t n)
    {
        bus.start();
        auto h = header(address);
        send_all(h);
        bus.start();
        bus.send_byte(static_cast<std::uint8_t>(h[0] | 1));
        auto out = bus.read_bytes(n);
        bus.stop();
        return out;
    }

    std::uint8_t current_read(std::uint8_t control = 0xA1)
    {
        bus.start();
        bus.send_byte(control);
        const auto b = bus.read_byte(false);
        bus.stop();
        return b;
    }

    // The control byte is acknowledged: the chip is not in a write cycle.
    bool answers_poll()
    {
        const bool ack = bus.transfer({0xA0})[0];
        bus.stop();
        return ack;
    }

    EepromConfig config;
    std::vector<std::uint8_t> image;
    WireLog log;
    Eeprom24 chip;
    I2cTestBus bus;
};

// ---------------------------------------------------------------------------
// Image helpers

TEST(EepromImage, SizesPerPartAndFreshContentIsFF)
{
    EXPECT_EQ(eeprom_image_size(EepromVariant::c24c08), 1024u);
    EXPECT_EQ(eeprom_image_size(EepromVariant::c24c16), 2048u);
    EXPECT_EQ(eeprom_image_size(EepromVariant::c24c65), 8192u);
    std::vector<std::uint8_t> image(16, 0x12);
    erase_eeprom_image(image);
    EXPECT_EQ(image, std::vector<std::uint8_t>(16, 0xFF));
}

TEST(EepromImage, StorageSmallerThanThePartIsRefused)
{
    std::vector<std::uint8_t> image(1024);
    EXPECT_THROW(Eeprom24(config_for(EepromVariant::c24c16), image, nullptr), std::invalid_argument);
}

// ---------------------------------------------------------------------------
// Which control bytes each part answers

struct ControlCase {
    EepromVariant variant;
    bool a2_ignored;
    std::uint8_t control;
    bool acked;
};

void PrintTo(const ControlCase& c, std::ostream* os)
{
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", c.control);
    *os << variant_name(c.variant) << (c.a2_ignored ? " (A2 ignored) " : " ") << hex
        << (c.acked ? " acked" : " refused");
}

class ControlByte : public testing::TestWithParam<ControlCase> {};

TEST_P(ControlByte, AcknowledgedOnlyByItsOwnDeviceAddresses)
{
    const auto& c = GetParam();
    EepromConfig config = config_for(c.variant);
    config.c24c08_ignores_a2 = c.a2_ignored;
    Board b(config);
    EXPECT_EQ(b.bus.transfer({c.control})[0], c.acked);
    b.bus.stop();
    EXPECT_EQ(untimed(b.log), (std::vector{start_ev(), byte_ev(c.control, c.acked), stop_ev()}));
}

INSTANTIATE_TEST_SUITE_P(
    Parts, ControlByte,
    testing::Values(
        ControlCase{EepromVariant::c24c08, false, 0xA0, true}, ControlCase{EepromVariant::c24c08, false, 0xA6, true},
        ControlCase{EepromVariant::c24c08, false, 0xA7, true}, ControlCase{EepromVariant::c24c08, false, 0xA8, false},
        ControlCase{EepromVariant::c24c08, false, 0xAE, false}, ControlCase{EepromVariant::c24c08, true, 0xA8, true},
        ControlCase{EepromVariant::c24c08, true, 0xAE, true}, ControlCase{EepromVariant::c24c16, false, 0xA0, true},
        ControlCase{EepromVariant::c24c16, false, 0xA6, true}, ControlCase{EepromVariant::c24c16, false, 0xA8, true},
        ControlCase{EepromVariant::c24c16, false, 0xAF, true}, ControlCase{EepromVariant::c24c16, false, 0xB0, false},
        ControlCase{EepromVariant::c24c16, false, 0x50, false}, ControlCase{EepromVariant::c24c65, false, 0xA0, true},
        ControlCase{EepromVariant::c24c65, false, 0xA1, true}, ControlCase{EepromVariant::c24c65, false, 0xA2, false},
        ControlCase{EepromVariant::c24c65, false, 0xA6, false}, ControlCase{EepromVariant::c24c65, false, 0xA8, false},
        ControlCase{EepromVariant::c24c65, false, 0xAE, false}));

TEST(ControlByte, BytesAfterAnotherDevicesControlByteAreLoggedUnacknowledged)
{
    Board b;
    EXPECT_EQ(b.bus.transfer({0x90, 0x12}), (std::vector{false, false}));
    b.bus.stop();
    EXPECT_EQ(untimed(b.log), (std::vector{start_ev(), byte_ev(0x90, false), byte_ev(0x12, false), stop_ev()}));
}

// ---------------------------------------------------------------------------
// Byte write and random read, at the top of each array

class PerPart : public testing::TestWithParam<EepromVariant> {};

std::string part_name(const testing::TestParamInfo<EepromVariant>& info) { return "c" + variant_name(info.param); }

TEST_P(PerPart, ByteWriteThenRandomReadAtTheLastAddress)
{
    Board b(config_for(GetParam()));
    const std::size_t last = b.image.size() - 1;
    b.write(last, {0x5A});
    b.bus.wait(5 * ms);
    EXPECT_EQ(b.image[last], 0x5A);
    EXPECT_EQ(b.image[last - 1], 0xFF);
    EXPECT_EQ(b.image[0], 0xFF);

    const std::size_t from = b.log.size();
    EXPECT_EQ(b.random_read(last, 1), std::vector<std::uint8_t>{0x5A});
    std::vector<WireEvent> expected{start_ev()};
    for (auto h : b.header(last))
        expected.push_back(byte_ev(h, true));
    expected.push_back(start_ev());
    expected.push_back(byte_ev(b.header(last)[0] | 1, true));
    expected.push_back(read_ev(0x5A, false));
    expected.push_back(stop_ev());
    EXPECT_EQ(untimed(b.log, from), expected);
}

TEST_P(PerPart, SequentialReadRollsOverFromTheLastByteToZero)
{
    Board b(config_for(GetParam()));
    const std::size_t n = b.image.size();
    b.image[n - 2] = 0x22;
    b.image[n - 1] = 0x11;
    b.image[0] = 0x33;
    b.image[1] = 0x44;
    const std::size_t from = b.log.size();
    EXPECT_EQ(b.random_read(n - 2, 4), (std::vector<std::uint8_t>{0x22, 0x11, 0x33, 0x44}));
    std::vector<WireEvent> reads;
    for (const auto& e : untimed(b.log, from))
        if (e.kind == Kind::i2c_read)
            reads.push_back(e);
    EXPECT_EQ(reads,
              (std::vector{read_ev(0x22, true), read_ev(0x11, true), read_ev(0x33, true), read_ev(0x44, false)}));
    EXPECT_EQ(b.chip.address_counter(), 2u);
}

TEST_P(PerPart, CurrentAddressReadFollowsTheLastAccess)
{
    Board b(config_for(GetParam()));
    for (std::size_t i = 0; i < 8; ++i)
        b.image[0x40 + i] = static_cast<std::uint8_t>(i);
    b.random_read(0x41, 1);
    EXPECT_EQ(b.current_read(), 2);
    EXPECT_EQ(b.current_read(), 3);
    b.write(0x44, {0x99});
    b.bus.wait(5 * ms);
    EXPECT_EQ(b.current_read(), 5);
}

TEST_P(PerPart, CurrentAddressReadAfterTheLastByteGivesByteZero)
{
    Board b(config_for(GetParam()));
    b.image[0] = 0x77;
    b.random_read(b.image.size() - 1, 1);
    EXPECT_EQ(b.current_read(), 0x77);
}

TEST_P(PerPart, PowerOffMidCycleWritesNothingAndComesBackIdle)
{
    Board b(config_for(GetParam()));
    b.write(0x10, {0x00});
    EXPECT_TRUE(b.chip.busy());
    b.bus.wait(1 * ms);
    b.bus.power(false);
    EXPECT_FALSE(b.chip.busy());
    b.bus.wait(20 * ms);
    b.bus.power(true);
    EXPECT_EQ(b.image[0x10], 0xFF);
    EXPECT_TRUE(b.answers_poll());  // no write cycle survived the power loss
}

// A write that ends on a page's last byte leaves the counter at that page's first
// byte (the 24C65: its 64-byte cache block's), not at the next page.
TEST_P(PerPart, CounterAfterAWriteToThePagesLastByteRollsToItsFirst)
{
    Board b(config_for(GetParam()));
    const std::size_t window = eeprom_part(GetParam()).write_window;
    const std::size_t first = 2 * window;
    b.image[first] = 0x20;
    b.image[first + window] = 0x30;
    b.write(first + window - 1, {0x00});
    b.bus.wait(45 * ms);
    EXPECT_EQ(b.current_read(), 0x20);
}

INSTANTIATE_TEST_SUITE_P(Parts, PerPart,
                         testing::Values(EepromVariant::c24c08, EepromVariant::c24c16, EepromVariant::c24c65),
                         part_name);

// ---------------------------------------------------------------------------
// Page writes: only the bits inside the page (or the 24C65's cache) advance

struct PageCase {
    std::string name;
    EepromVariant variant;
    CacheWindow window;
    std::size_t start;
    std::size_t count;  // bytes sent: 1, 2, 3, ...
    std::vector<std::pair<std::size_t, std::uint8_t>> expected;
    std::vector<std::size_t> untouched;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class PageWrite : public testing::TestWithParam<PageCase> {};

TEST_P(PageWrite, BytesLandWhereTheWindowWraps)
{
    const auto& c = GetParam();
    EepromConfig config = config_for(c.variant);
    config.cache_window = c.window;
    Board b(config);
    std::vector<std::uint8_t> data;
    for (std::size_t i = 0; i < c.count; ++i)
        data.push_back(static_cast<std::uint8_t>(i + 1));
    b.write(c.start, data);
    b.bus.wait(100 * ms);
    for (auto [address, value] : c.expected)
        EXPECT_EQ(b.image[address], value) << address;
    for (auto address : c.untouched)
        EXPECT_EQ(b.image[address], 0xFF) << address;
}

INSTANTIATE_TEST_SUITE_P(Parts, PageWrite,
                         testing::Values(PageCase{"c24c16_wraps_to_page_start",
                                                  EepromVariant::c24c16,
                                                  CacheWindow::aligned_block,
                                                  0x12E,
                                                  4,
                                                  {{0x12E, 1}, {0x12F, 2}, {0x120, 3}, {0x121, 4}},
                                                  {0x130, 0x122}},
                                         PageCase{"c24c16_17th_byte_overwrites_first",
                                                  EepromVariant::c24c16,
                                                  CacheWindow::aligned_block,
                                                  0x120,
                                                  17,
                                                  {{0x120, 17}, {0x121, 2}, {0x12F, 16}},
                                                  {0x130, 0x11F}},
                                         PageCase{"c24c08_last_page",
                                                  EepromVariant::c24c08,
                                                  CacheWindow::aligned_block,
                                                  0x3FE,
                                                  3,
                                                  {{0x3FE, 1}, {0x3FF, 2}, {0x3F0, 3}},
                                                  {0x000, 0x3F1}},
                                         PageCase{"c24c65_fills_consecutive_pages",
                                                  EepromVariant::c24c65,
                                                  CacheWindow::aligned_block,
                                                  0x40,
                                                  20,
                                                  {{0x40, 1}, {0x48, 9}, {0x53, 20}},
                                                  {0x54, 0x3F}},
                                         PageCase{"c24c65_more_than_64_wraps_in_cache",
                                                  EepromVariant::c24c65,
                                                  CacheWindow::aligned_block,
                                                  0x40,
                                                  66,
                                                  {{0x40, 65}, {0x41, 66}, {0x42, 3}, {0x7F, 64}},
                                                  {0x80, 0x3F}},
                                         PageCase{"c24c65_unaligned_wraps_in_its_block",
                                                  EepromVariant::c24c65,
                                                  CacheWindow::aligned_block,
                                                  0x7C,
                                                  6,
                                                  {{0x7C, 1}, {0x7F, 4}, {0x40, 5}, {0x41, 6}},
                                                  {0x80, 0x81, 0x42}},
                                         PageCase{"c24c65_cache_from_start_crosses_block",
                                                  EepromVariant::c24c65,
                                                  CacheWindow::from_start,
                                                  0x7C,
                                                  6,
                                                  {{0x7C, 1}, {0x7F, 4}, {0x80, 5}, {0x81, 6}},
                                                  {0x40, 0x82}},
                                         PageCase{"c24c65_cache_from_start_wraps_array_and_cache",
                                                  EepromVariant::c24c65,
                                                  CacheWindow::from_start,
                                                  0x1FFC,
                                                  66,
                                                  {{0x1FFC, 65}, {0x1FFD, 66}, {0x1FFE, 3}, {0x0000, 5}, {0x003B, 64}},
                                                  {0x003C, 0x1FFB}}),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// The write cycle: its length, ack polling, and what starts it

struct CycleCase {
    std::string name;
    EepromVariant variant;
    CacheWindow window;
    BoardTime write_time_ns;
    std::size_t start;
    std::size_t count;
    BoardTime expected;
};

void PrintTo(const CycleCase& c, std::ostream* os) { *os << c.name; }

class WriteCycle : public testing::TestWithParam<CycleCase> {};

TEST_P(WriteCycle, NoAcknowledgeUntilTheTimeIsUp)
{
    const auto& c = GetParam();
    EepromConfig config = config_for(c.variant);
    config.cache_window = c.window;
    config.write_time_ns = c.write_time_ns;
    Board b(config);
    b.write(c.start, std::vector<std::uint8_t>(c.count, 0x00));
    const BoardTime stop_at = b.bus.now();
    ASSERT_TRUE(b.chip.busy());

    b.bus.wait(c.expected - 100 * us);
    const std::size_t from = b.log.size();
    EXPECT_FALSE(b.answers_poll());
    EXPECT_EQ(untimed(b.log, from), (std::vector{start_ev(), byte_ev(0xA0, false), stop_ev()}));
    EXPECT_EQ(b.image[c.start], 0xFF) << "written before the cycle ended";

    b.bus.wait(stop_at + c.expected - b.bus.now());
    EXPECT_FALSE(b.chip.busy());
    EXPECT_EQ(b.image[c.start], 0x00);
    EXPECT_TRUE(b.answers_poll());
}

INSTANTIATE_TEST_SUITE_P(
    Parts, WriteCycle,
    testing::Values(
        CycleCase{"c24c16_byte", EepromVariant::c24c16, CacheWindow::aligned_block, 0, 0x10, 1, 5 * ms},
        CycleCase{"c24c16_page", EepromVariant::c24c16, CacheWindow::aligned_block, 0, 0x10, 16, 5 * ms},
        CycleCase{"c24c08_older_10ms_part", EepromVariant::c24c08, CacheWindow::aligned_block, 10 * ms, 0x10, 1,
                  10 * ms},
        CycleCase{"c24c65_one_page", EepromVariant::c24c65, CacheWindow::aligned_block, 0, 0x00, 8, 5 * ms},
        CycleCase{"c24c65_full_cache", EepromVariant::c24c65, CacheWindow::aligned_block, 0, 0x00, 64, 40 * ms},
        CycleCase{"c24c65_straddles_two_pages", EepromVariant::c24c65, CacheWindow::aligned_block, 0, 0x04, 8, 10 * ms},
        CycleCase{"c24c65_unaligned_cache_nine_pages", EepromVariant::c24c65, CacheWindow::from_start, 0, 0x3C, 64,
                  45 * ms}),
    [](const auto& info) { return info.param.name; });

TEST(WriteCycleTest, AckPollingAnswersOnTheFirstPollAfterTheCycle)
{
    Board b;
    b.write(0x10, {0x42});
    const BoardTime stop_at = b.bus.now();
    int polls = 0;
    while (!b.answers_poll() && polls < 1000) {
        ++polls;
        b.bus.wait(100 * us);
    }
    EXPECT_GE(b.bus.now(), stop_at + 5 * ms);
    EXPECT_LT(b.bus.now(), stop_at + 5 * ms + 200 * us);
    EXPECT_EQ(b.image[0x10], 0x42);
}

struct EndingCase {
    std::string name;
    std::function<void(I2cTestBus&)> end;
};

void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

class TransferEnding : public testing::TestWithParam<EndingCase> {};

// Control, address and one acknowledged data byte; then the transfer ends some
// way other than a STOP right after that acknowledge.
TEST_P(TransferEnding, AStopAnywhereElseWritesNothing)
{
    Board b;
    b.bus.transfer({0xA2, 0x34, 0x5A});
    GetParam().end(b.bus);
    EXPECT_FALSE(b.chip.busy());
    b.bus.wait(10 * ms);
    EXPECT_EQ(b.image[0x134], 0xFF);
    EXPECT_TRUE(b.answers_poll());
}

void send_bits(I2cTestBus& bus, int n)
{
    for (int i = 0; i < n; ++i) {
        bus.write(0, 0);
        bus.write(1, 0);
        bus.write(0, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Endings, TransferEnding,
                         testing::Values(EndingCase{"repeated_start_then_stop",
                                                    [](I2cTestBus& bus) {
                                                        bus.start();
                                                        bus.stop();
                                                    }},
                                         EndingCase{"stop_four_bits_into_next_byte",
                                                    [](I2cTestBus& bus) {
                                                        send_bits(bus, 4);
                                                        bus.stop();
                                                    }},
                                         EndingCase{"repeated_start_then_other_transfer",
                                                    [](I2cTestBus& bus) {
                                                        bus.transfer({0xA1});
                                                        bus.read_byte(false);
                                                        bus.stop();
                                                    }}),
                         [](const auto& info) { return info.param.name; });

TEST(TransferEndingTest, AStopAfterTheAddressOnlySetsTheCounter)
{
    Board b;
    b.image[0x134] = 0x66;
    b.bus.transfer({0xA2, 0x34});
    b.bus.stop();
    EXPECT_FALSE(b.chip.busy());
    EXPECT_EQ(b.current_read(), 0x66);
}

struct ProtectCase {
    EepromVariant variant;
    bool written;  // the 24C65 has no WP pin
};

void PrintTo(const ProtectCase& c, std::ostream* os)
{
    *os << variant_name(c.variant) << (c.written ? " writes" : " protected");
}

class WriteProtect : public testing::TestWithParam<ProtectCase> {};

TEST_P(WriteProtect, WpHighAcknowledgesDataButWritesNothing)
{
    EepromConfig config = config_for(GetParam().variant);
    config.write_protect = true;
    Board b(config);
    b.bus.start();
    EXPECT_TRUE(b.send_all(b.header(0x20)));
    EXPECT_TRUE(b.bus.send_byte(0x00));
    b.bus.stop();
    EXPECT_EQ(b.chip.busy(), GetParam().written);
    b.bus.wait(10 * ms);
    EXPECT_EQ(b.image[0x20], GetParam().written ? 0x00 : 0xFF);
}

INSTANTIATE_TEST_SUITE_P(Parts, WriteProtect,
                         testing::Values(ProtectCase{EepromVariant::c24c08, false},
                                         ProtectCase{EepromVariant::c24c16, false},
                                         ProtectCase{EepromVariant::c24c65, true}));

// ---------------------------------------------------------------------------
// Settings for points the parts' makers leave open

TEST(ReadBlockBitsTest, CurrentAddressReadWithBlockBitsInTheControlByte)
{
    for (auto [setting, expected] : {std::pair{ReadBlockBits::counter, std::uint8_t{0x05}},
                                     std::pair{ReadBlockBits::control_byte, std::uint8_t{0x15}}}) {
        EepromConfig config;
        config.read_block_bits = setting;
        Board b(config);
        b.image[0x005] = 0x05;
        b.image[0x105] = 0x15;
        b.random_read(0x004, 1);
        EXPECT_EQ(b.current_read(0xA3), expected);
    }
}

// ---------------------------------------------------------------------------
// 24C65 addressing

TEST(C24c65, TwoAddressBytesMsbFirstWithUnusedHighBitsIgnored)
{
    Board b(config_for(EepromVariant::c24c65));
    b.bus.start();
    EXPECT_TRUE(b.send_all({0xA0, 0x7A, 0xBC, 0x42}));  // bits 6-5 of the first byte unused
    b.bus.stop();
    b.bus.wait(5 * ms);
    EXPECT_EQ(b.image[0x1ABC], 0x42);
    EXPECT_EQ(b.random_read(0x1ABC, 1), std::vector<std::uint8_t>{0x42});
}

struct SecurityCase {
    SecuritySelect setting;
    bool acked;
};

void PrintTo(const SecurityCase& c, std::ostream* os) { *os << (c.acked ? "ignore_bit" : "nack"); }

class C24c65Security : public testing::TestWithParam<SecurityCase> {};

TEST_P(C24c65Security, FirstAddressByteWithBit7)
{
    EepromConfig config = config_for(EepromVariant::c24c65);
    config.security_select = GetParam().setting;
    Board b(config);
    const bool acked = GetParam().acked;
    EXPECT_EQ(b.bus.transfer({0xA0, 0x9A, 0xBC, 0x42}), (std::vector{true, acked, acked, acked}));
    b.bus.stop();
    EXPECT_EQ(b.chip.busy(), acked);
    b.bus.wait(5 * ms);
    EXPECT_EQ(b.image[0x1ABC], acked ? 0x42 : 0xFF);
    EXPECT_EQ(untimed(b.log)[2], byte_ev(0x9A, acked));
}

INSTANTIATE_TEST_SUITE_P(Settings, C24c65Security,
                         testing::Values(SecurityCase{SecuritySelect::nack, false},
                                         SecurityCase{SecuritySelect::ignore_bit, true}));

// ---------------------------------------------------------------------------
// Line timing of the chip's pull

TEST(Pull, AckFromTheEighthFallingEdgeThenDataFromTheNinth)
{
    Board b;
    b.image[0] = 0xBF;  // bit 7 released, bit 6 pulled
    b.bus.start();
    for (int bit = 7; bit >= 1; --bit) {
        const int d = (0xA1 >> bit) & 1;
        b.bus.write(0, d);
        b.bus.write(1, d);
        b.bus.write(0, d);
    }
    b.bus.write(0, 1);
    b.bus.write(1, 1);  // 8th clock high: the master's bit 0 is still on the wire
    EXPECT_FALSE(b.chip.pulls_data_low());
    b.bus.write(0, 1);
    EXPECT_TRUE(b.chip.pulls_data_low()) << "ack from the 8th falling edge";
    b.bus.write(1, 1);
    EXPECT_TRUE(b.chip.pulls_data_low()) << "ack through the 9th clock";
    b.bus.write(0, 1);
    EXPECT_FALSE(b.chip.pulls_data_low()) << "bit 7 (1) from the 9th falling edge";
    b.bus.write(1, 1);
    EXPECT_FALSE(b.chip.pulls_data_low());
    b.bus.write(0, 1);
    EXPECT_TRUE(b.chip.pulls_data_low()) << "bit 6 (0) from the next falling edge";
}

TEST(Pull, AfterTheMastersNackTheChipReleasesAndWaits)
{
    Board b;
    std::fill(b.image.begin(), b.image.end(), 0x00);
    b.bus.transfer({0xA1});
    EXPECT_EQ(b.bus.read_byte(false), 0x00);
    EXPECT_FALSE(b.chip.pulls_data_low());
    const std::size_t from = b.log.size();
    EXPECT_EQ(b.bus.read_byte(false), 0xFF) << "nothing driven until START or STOP";
    EXPECT_EQ(count_kind(b.log, Kind::i2c_read, from), 0u);
    EXPECT_TRUE(b.answers_poll());
}

TEST(Pull, PowerLossReleasesTheLine)
{
    Board b;
    b.bus.start();
    for (int bit = 7; bit >= 0; --bit) {
        const int d = (0xA0 >> bit) & 1;
        b.bus.write(0, d);
        b.bus.write(1, d);
        b.bus.write(0, d);
    }
    b.bus.write(0, 1);  // the host lets go of SDA for the acknowledge
    ASSERT_TRUE(b.chip.pulls_data_low());
    ASSERT_FALSE(b.bus.pins().data);
    b.bus.power(false);
    EXPECT_FALSE(b.chip.pulls_data_low());
    EXPECT_TRUE(b.bus.pins().data);
}

TEST(Pull, BytesWithoutAStartAfterPowerUpAreIgnored)
{
    Board b;
    b.bus.power(false);
    b.bus.power(true);
    EXPECT_FALSE(b.bus.send_byte(0xA0));
    EXPECT_TRUE(b.log.empty() || b.log.back().kind != Kind::i2c_byte);
}

// ---------------------------------------------------------------------------
// Several lines in one host write, and the wire as the AND of both drivers.
// SCL rising in the same write as SDA moves has been high for no time at all:
// no START or STOP setup is met, so only an untimed bus (the loader's own in a
// passthrough PIC) sees the condition.

EepromConfig untimed()
{
    EepromConfig c;
    c.bus_speed.reset();
    return c;
}

struct TwoLineCase {
    std::string name;
    bool from_scl, from_sda, to_scl, to_sda;
    std::size_t starts, stops;  // on an untimed bus
};

void PrintTo(const TwoLineCase& c, std::ostream* os) { *os << c.name; }

class TwoLines : public testing::TestWithParam<TwoLineCase> {};

TEST_P(TwoLines, ClockEdgeFirstThenDataAtTheNewClockLevel)
{
    const auto& c = GetParam();
    for (bool timed : {false, true}) {
        Board b(timed ? EepromConfig{} : untimed());
        b.bus.write(0, 1);
        b.bus.write(0, c.from_sda);  // SDA moves only while SCL is low
        b.bus.write(c.from_scl, c.from_sda);
        const std::size_t from = b.log.size();
        b.bus.write(c.to_scl, c.to_sda);
        EXPECT_EQ(count_kind(b.log, Kind::i2c_start, from), timed ? 0 : c.starts) << "timed " << timed;
        EXPECT_EQ(count_kind(b.log, Kind::i2c_stop, from), timed ? 0 : c.stops) << "timed " << timed;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoLines,
                         testing::Values(TwoLineCase{"scl_up_sda_down", 0, 1, 1, 0, 1, 0},
                                         TwoLineCase{"scl_up_sda_up", 0, 0, 1, 1, 0, 1},
                                         TwoLineCase{"scl_down_sda_down", 1, 1, 0, 0, 0, 0},
                                         TwoLineCase{"scl_down_sda_up", 1, 0, 0, 1, 0, 0}),
                         [](const auto& info) { return info.param.name; });

// On a timed bus that pulse is nothing: neither a START nor a clock, and the
// control byte under way goes on.
TEST(TwoLinesTest, ClockAndDataTogetherInsideAByte)
{
    for (bool timed : {false, true}) {
        Board b(timed ? EepromConfig{} : untimed());
        b.bus.start();
        send_bits(b.bus, 3);  // part of a control byte, SDA low
        b.bus.write(0, 1);    // SDA up while SCL low: a data bit
        b.bus.write(1, 0);    // SCL up with SDA down in one write
        b.bus.write(0, 0);
        EXPECT_EQ(count_kind(b.log, Kind::i2c_start), timed ? 1u : 2u);
        for (int bit = 7; bit >= 0; --bit) {
            const int d = (0xA0 >> bit) & 1;
            b.bus.write(0, d);
            b.bus.write(1, d);
            b.bus.write(0, d);
        }
        // Timed, the bits make 000 10100 of the first control byte: not this chip's.
        EXPECT_EQ(b.chip.pulls_data_low(), !timed) << "timed " << timed;
    }
}

TEST(TwoLinesTest, StopTogetherWithTheClockRightAfterADataAck)
{
    for (bool timed : {false, true}) {
        Board b(timed ? EepromConfig{} : untimed());
        b.bus.transfer({0xA0, 0x08, 0x33});
        b.bus.write(0, 0);
        b.bus.write(1, 1);  // SCL and SDA up in one write
        EXPECT_EQ(b.chip.busy(), !timed) << "timed " << timed;
        b.bus.wait(5 * ms);
        EXPECT_EQ(b.image[0x08], timed ? 0xFF : 0x33) << "timed " << timed;
    }
}

struct PollCase {
    std::uint8_t byte_at_counter;
    bool start_seen;
};

void PrintTo(const PollCase& c, std::ostream* os) { *os << "chip sends bit 7 = " << (c.byte_at_counter >> 7); }

class StartDuringRead : public testing::TestWithParam<PollCase> {};

// Ack polling with a read control byte leaves the chip sending; the next START
// only happens on the wire if the chip's bit lets SDA fall.
TEST_P(StartDuringRead, SeenOnlyWhenTheChipReleasesSda)
{
    Board b;
    b.image[0x11] = GetParam().byte_at_counter;
    b.random_read(0x10, 1);
    ASSERT_TRUE(b.bus.transfer({0xA1})[0]);
    const std::size_t from = b.log.size();
    b.bus.start();
    EXPECT_EQ(count_kind(b.log, Kind::i2c_start, from), GetParam().start_seen ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Bits, StartDuringRead, testing::Values(PollCase{0x00, false}, PollCase{0x80, true}));

// A board that reports the chip's new pull late, together with the host's next
// SCL rise, must not make the chip see its own SDA fall as a START.
TEST(OwnPull, LateNoticeOfTheChipsPullIsNoStart)
{
    std::vector<std::uint8_t> image(2048, 0xFF);
    WireLog log;
    Eeprom24 chip(EepromConfig{}, image, &log);
    BoardTime t = 0;
    Pins p;
    auto change = [&](bool scl, bool sda) {
        Pins next = p;
        next.clock = scl;
        next.data = sda;
        chip.lines_changed(p, next, t += 1000);
        p = next;
    };
    Pins on = p;
    on.power = true;
    chip.lines_changed(p, on, t += 1000);
    p = on;
    change(1, 1);
    change(1, 0);  // START
    change(0, 0);
    for (int bit = 7; bit >= 0; --bit) {
        const bool d = (0xA0 >> bit) & 1;
        change(0, d);
        change(1, d);
        change(0, d);
    }
    change(0, 1);  // host releases SDA for the ack
    ASSERT_TRUE(chip.pulls_data_low());
    change(1, 0);  // the pull shows up only now, with SCL rising
    change(0, 0);
    EXPECT_EQ(count_kind(log, Kind::i2c_start), 1u);
    EXPECT_FALSE(chip.pulls_data_low()) << "the ack clock ended normally";
    EXPECT_EQ(log.back(), (WireEvent{Kind::i2c_byte, log.back().t, 0xA0, true}));
}

}  // namespace
}  // namespace sim
