// The host's 24Cxx rows held against the simulated parts' own rows: each side
// keeps its facts, so a mistake in one shows here instead of passing unseen.
#include <gtest/gtest.h>

#include "device/chip_table.h"
#include "sim/eeprom24_parts.h"

namespace {

struct Pair {
    int number;  // -T
    sim::EepromVariant variant;
};

constexpr Pair pairs[] = {
    {2408, sim::EepromVariant::c24c08},
    {2416, sim::EepromVariant::c24c16},
    {2465, sim::EepromVariant::c24c65},
};

TEST(Eeprom24Rows, HostAndSimulatedPartsAgree)
{
    for (const Pair& p : pairs) {
        const chip_info& host = chips[chip_row(p.number)];
        const sim::EepromPart& part = sim::eeprom_part(p.variant);
        SCOPED_TRACE(host.name);
        ASSERT_EQ(host.type, chip_i2c_eeprom);
        EXPECT_EQ(host.eeprom_size, part.size);
        EXPECT_EQ(int{host.i2c.address_bytes}, part.address_bytes);
        EXPECT_EQ(int{host.i2c.block_bits}, int{part.block_bits});
        // A page write fits the part's write window without wrapping, whatever
        // aligned page it lands on, and fills whole timed pages.
        const std::size_t page = host.i2c.page_size;
        ASSERT_GT(page, 0u);
        EXPECT_LE(page, part.write_window);
        EXPECT_EQ(part.write_window % page, 0u);
        EXPECT_EQ(page % part.timed_page, 0u);
        // The host polls at least as long as the longest cycle of such a write.
        const std::uint64_t cycle_ns = part.write_time_ns * (page / part.timed_page);
        EXPECT_GE(std::uint64_t{host.i2c.write_time_us} * 1000, cycle_ns);
    }
}

// Every 24Cxx row has a partner above, and no PIC row carries 24Cxx facts.
TEST(Eeprom24Rows, EveryEepromRowIsHeld)
{
    int eeprom_rows = 0;
    for (int i = 1; chips[i].nameval != 0; ++i) {
        if (chips[i].type == chip_i2c_eeprom)
            ++eeprom_rows;
        else
            EXPECT_EQ(chips[i].i2c.page_size, 0) << chips[i].name;
    }
    EXPECT_EQ(eeprom_rows, static_cast<int>(std::size(pairs)));
}

}  // namespace
