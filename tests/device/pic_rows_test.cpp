// The host's PIC rows against the simulated chips' own rows, where both describe
// the same fact: a slip in either shows here rather than as a model that agrees
// with the host's mistake. A disagreement names the row, the field and both values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/chip_table.h"
#include "device/config_fields.h"
#include "sim/pic14_map.h"
#include "sim/pic_variants.h"

namespace {

using sim::PicVariant;

struct Stands {
    const char* row;  // the host row's -T name
    std::vector<PicVariant> parts;
};

// Each part's own row, and the rows of old that stand for several.
const Stands rows[] = {
    {"16x84", {PicVariant::pic16c84, PicVariant::pic16f84, PicVariant::pic16f84a}},
    {"16x64", {PicVariant::pic16x64}},
    {"16c84", {PicVariant::pic16c84}},
    {"16f83", {PicVariant::pic16f83}},
    {"16f84", {PicVariant::pic16f84}},
    {"16f84a", {PicVariant::pic16f84a}},
    {"16f627", {PicVariant::pic16f627}},
    {"16f628", {PicVariant::pic16f628}},
    {"16f627a", {PicVariant::pic16f627a}},
    {"16f628a", {PicVariant::pic16f628a}},
    {"16f648a", {PicVariant::pic16f648a}},
    {"12f629", {PicVariant::pic12f629}},
    {"12f675", {PicVariant::pic12f675}},
    {"16f630", {PicVariant::pic16f630}},
    {"16f676", {PicVariant::pic16f676}},
};

constexpr long long ns_per_us = 1000;

void agree(const char* row, const char* field, long long host, long long simulated)
{
    if (host != simulated)
        ADD_FAILURE() << "row " << row << ", " << field << ": the host has 0x" << std::hex << host
                      << ", the simulated chip 0x" << simulated;
}

void at_least(const char* row, const char* wait, long long host_ns, long long chip_ns)
{
    if (host_ns < chip_ns)
        ADD_FAILURE() << "row " << row << ": the host waits " << host_ns << " ns after " << wait
                      << ", the simulated chip takes " << chip_ns;
}

const chip_info& host_row(const char* name)
{
    std::optional<int> i = chip_row_named(name);
    EXPECT_TRUE(i) << name;
    return chips[i.value_or(0)];
}

TEST(PicRows, HoldWhatTheSimulatedPartsOfTheRowHold)
{
    for (const Stands& s : rows) {
        const chip_info& row = host_row(s.row);
        EXPECT_EQ(row.type, chip_pic) << s.row;
        agree(s.row, "ID address", row.pic.id_address, sim::pic_map::config_base);
        agree(s.row, "configuration address", row.pic.config_address, sim::pic_map::config_word_address);
        agree(s.row, "word bits", row.pic.word_bits, sim::pic_map::word_mask);
        for (PicVariant part : s.parts) {
            const sim::PicVariantInfo& v = sim::pic_variant_info(part);
            const sim::PicFamilyInfo& f = sim::pic_family_info(v.family);
            agree(s.row, "program words", row.prog_size, static_cast<long long>(v.program_words));
            agree(s.row, "data EEPROM bytes", row.eeprom_size, static_cast<long long>(v.data_bytes));
            // The host waits out the slowest part of the row.
            at_least(s.row, "a program word", row.pic.program_wait_us * ns_per_us, v.cycle_ns);
            at_least(s.row, "a data byte", row.pic.data_wait_us * ns_per_us, v.data_cycle_ns);
            at_least(s.row, "an erase", row.pic.erase_wait_us * ns_per_us, std::max(f.erase_ns, f.disable_ns));
            // A protected part shows its lowest CP bit clear in the bits compared.
            const auto lowest_cp = static_cast<std::uint16_t>(v.cp_bits & -v.cp_bits);
            EXPECT_NE(row.pic.config_bits & lowest_cp, 0) << s.row;
            // The host compares no bit the part does not keep, nor a calibration bit.
            EXPECT_EQ(row.pic.config_bits & ~(sim::config_implemented(v) & ~v.bandgap_mask), 0) << s.row;
            if (row.nameval != 0)
                continue;  // the rows of old keep their own bits; the facts below are each part's
            agree(s.row, "device ID", row.pic.device_id, v.device_id);
            agree(s.row, "code protection bits", row.pic.cp_bits, v.cp_bits);
            agree(s.row, "data protection bits", row.pic.cpd_bits, v.cpd_bit);
            agree(s.row, "OSCCAL address", row.pic.osccal_address, v.osccal_address);
            agree(s.row, "bandgap bits", row.pic.bandgap_bits, v.bandgap_mask);
            agree(s.row, "configuration bits compared", row.pic.config_bits,
                  sim::config_implemented(v) & ~v.bandgap_mask);
            // A part that takes Vpp first is entered so; one that does not, supply first.
            agree(s.row, "enters Vpp first", row.pic.entry == EntryOrder::vpp_first,
                  f.entry == sim::EntryOrder::either);
            // Erased with the commands of its family only.
            const bool bulk = row.pic.erase != PicErase::protect_off;
            const bool protect_off = row.pic.erase != PicErase::bulk_self_timed;
            EXPECT_TRUE(!bulk || (sim::knows_command(f, 0x09) && sim::knows_command(f, 0x0B))) << s.row;
            EXPECT_TRUE(!protect_off || (sim::knows_command(f, 0x01) && sim::knows_command(f, 0x07))) << s.row;
            agree(s.row, "bulk erase timed by the chip", row.pic.erase == PicErase::bulk_self_timed,
                  f.bulk_erase == sim::BulkEraseStart::at_once && row.pic.erase != PicErase::protect_off);
        }
    }
}

// Every PIC row but "none" is in the check above.
TEST(PicRows, EveryRowIsHeldAgainstTheSimulatedParts)
{
    for (int i = 1; i < chip_rows; ++i) {
        if (chips[i].type != chip_pic)
            continue;
        bool held = false;
        for (const Stands& s : rows)
            held = held || std::string(s.row) == chips[i].name;
        EXPECT_TRUE(held) << chips[i].name << " is held against no simulated part";
    }
}

}  // namespace

namespace {

// The configuration words' field tables and the rows agree on which words a
// part has and on the bits each holds.
TEST(PicRows, AgreeWithTheirConfigurationFields)
{
    for (int i = 1; i < chip_rows; ++i) {
        const chip_info& row = chips[i];
        if (row.type != chip_pic)
            continue;
        const ConfigWordFields* first = config_fields(row, 1);
        const ConfigWordFields* second = config_fields(row, 2);
        ASSERT_NE(first, nullptr) << row.name;
        if (row.nameval == 0) {
            EXPECT_EQ(first->mask, row.pic.config_bits) << row.name;
        }
        EXPECT_EQ(second ? second->mask : 0, row.pic.config2_bits) << row.name;
    }
}

}  // namespace
