// The host's PIC rows against the simulated chips' own rows, where both describe
// the same fact: a slip in either shows here rather than as a model that agrees
// with the host's mistake.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "device/chip_table.h"
#include "sim/pic14_map.h"
#include "sim/pic_image.h"
#include "sim/pic_variants.h"

namespace {

using sim::PicVariant;

struct Family {
    int number;  // the host row's -T number
    std::vector<PicVariant> parts;
};

const Family families[] = {
    {1684, {PicVariant::pic16c84, PicVariant::pic16f84, PicVariant::pic16f84a}},
    {1664, {PicVariant::pic16x64}},
};

constexpr long long ns_per_us = 1000;

TEST(PicRows, HoldWhatTheSimulatedPartsOfTheRowHold)
{
    for (const Family& f : families) {
        const chip_info& row = chips[chip_row(f.number)];
        ASSERT_EQ(row.nameval, f.number);
        EXPECT_EQ(row.type, chip_pic) << f.number;
        EXPECT_EQ(row.pic.id_address, sim::pic_map::config_base) << f.number;
        EXPECT_EQ(row.pic.config_address, sim::pic_map::config_word_address) << f.number;
        EXPECT_EQ(row.pic.word_bits, sim::pic_map::word_mask) << f.number;
        EXPECT_GT(row.pic.data_address, row.pic.config_address) << f.number;
        for (PicVariant part : f.parts) {
            const sim::PicVariantInfo& info = sim::pic_variant_info(part);
            EXPECT_EQ(row.prog_size, info.program_words) << f.number;
            EXPECT_EQ(row.eeprom_size, info.data_bytes) << f.number;
            // The host waits out the slowest part of the row.
            EXPECT_GE(row.pic.program_wait_us * ns_per_us, info.cycle_ns) << f.number;
            EXPECT_GE(row.pic.data_wait_us * ns_per_us, info.data_cycle_ns) << f.number;
            // A protected part shows its lowest CP bit clear in the bits compared.
            std::uint16_t lowest_cp = info.cp_bits & static_cast<std::uint16_t>(-info.cp_bits);
            EXPECT_NE(row.pic.config_bits & lowest_cp, 0) << f.number;
        }
    }
}

}  // namespace
