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
    {"16f873a", {PicVariant::pic16f873a}},
    {"16f874a", {PicVariant::pic16f874a}},
    {"16f876a", {PicVariant::pic16f876a}},
    {"16f877a", {PicVariant::pic16f877a}},
    {"16f87", {PicVariant::pic16f87}},
    {"16f88", {PicVariant::pic16f88}},
    {"16f818", {PicVariant::pic16f818}},
    {"16f819", {PicVariant::pic16f819}},
    {"16f882", {PicVariant::pic16f882}},
    {"16f883", {PicVariant::pic16f883}},
    {"16f884", {PicVariant::pic16f884}},
    {"16f886", {PicVariant::pic16f886}},
    {"16f887", {PicVariant::pic16f887}},
    {"16f870", {PicVariant::pic16f870}},
    {"16f871", {PicVariant::pic16f871}},
    {"16f872", {PicVariant::pic16f872}},
    {"16f873", {PicVariant::pic16f873}},
    {"16f874", {PicVariant::pic16f874}},
    {"16f876", {PicVariant::pic16f876}},
    {"16f877", {PicVariant::pic16f877}},
};

constexpr long long ns_per_us = 1000;

// The commands each erase sends.
std::vector<unsigned> erase_commands(PicErase erase)
{
    switch (erase) {
    case PicErase::protect_off:
    case PicErase::protect_off_program_and_data: return {0x01, 0x07, 0x08};
    case PicErase::protect_off_then_bulk: return {0x01, 0x07, 0x08, 0x09, 0x0B};
    case PicErase::bulk_self_timed: return {0x09, 0x0B};
    case PicErase::chip_erase: return {0x1F};
    }
    return {};
}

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
            // Erased, and written, with the commands of its family only.
            for (unsigned code : erase_commands(row.pic.erase)) {
                EXPECT_TRUE(sim::knows_command(f, static_cast<std::uint16_t>(code)))
                    << s.row << ": erases with 0x" << std::hex << code << ", which the part does not know";
            }
            agree(s.row, "bulk erase timed by the chip", row.pic.erase == PicErase::bulk_self_timed,
                  f.bulk_erase == sim::BulkEraseStart::at_once && row.pic.erase != PicErase::protect_off);
            if (row.pic.word_write == PicWrite::program_only_ended) {
                EXPECT_EQ(f.end_code, 0x17) << s.row;
            }
            agree(s.row, "write latches", row.pic.latches, static_cast<long long>(v.latches));
            agree(s.row, "CONFIG2 bits", row.pic.config2_bits, f.config2_mask);
            agree(s.row, "calibration word at 0x2009", row.pic.calibration_address == 0x2009, f.calibration_word);
            if (f.chip_erase_ns != 0 && row.pic.erase == PicErase::chip_erase)
                at_least(s.row, "a chip erase", row.pic.erase_wait_us * ns_per_us, f.chip_erase_ns);
            if (f.program_only_ns != 0 && row.pic.word_write == PicWrite::program_only_ended)
                at_least(s.row, "Begin Programming Only", row.pic.program_wait_us * ns_per_us, f.program_only_ns);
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
