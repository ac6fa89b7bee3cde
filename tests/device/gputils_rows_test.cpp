// The host's PIC row and the simulated chips' rows against gputils' linker
// scripts and headers, data nobody here wrote: a fact mistyped on both sides
// alike still shows. A disagreement names the row, the field and both values.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "device/chip_table.h"
#include "sim/pic14_map.h"
#include "sim/pic_image.h"
#include "sim/pic_variants.h"
#include "support/gputils_part.h"

namespace {

using sim::PicVariant;

struct Part {
    const char* gputils;  // gputils' name of the part
    PicVariant variant;   // the simulated chip of the part
    const char* sim_row;
    int host_row;  // -T number of the row of old that stands for it too; 0: none
    // Where gputils tells the part apart from the host row's other parts.
    const char* differs;
};

const Part parts[] = {
    {"16c84", PicVariant::pic16c84, "sim pic16c84", 1684,
     "configuration mask 0x001F (bits 13:5 unimplemented), code protection bit 4 alone; no device ID"},
    {"16f84", PicVariant::pic16f84, "sim pic16f84", 1684,
     "configuration mask 0x3FFF, code protection bits 13:4; no device ID"},
    {"16f84a", PicVariant::pic16f84a, "sim pic16f84a", 1684, "as the 16F84, and a device ID at 0x2006"},
    {"16f83", PicVariant::pic16f83, "sim pic16f83", 0, "512 program words"},
    {"16f627", PicVariant::pic16f627, "sim pic16f627", 0, "configuration mask 0x3DFF, CP in two copies"},
    {"16f628", PicVariant::pic16f628, "sim pic16f628", 0, "as the 16F627 with 2048 words"},
    {"16f627a", PicVariant::pic16f627a, "sim pic16f627a", 0, "configuration mask 0x21FF, CP bit 13"},
    {"16f628a", PicVariant::pic16f628a, "sim pic16f628a", 0, "as the 16F627A with 2048 words"},
    {"16f648a", PicVariant::pic16f648a, "sim pic16f648a", 0, "as the 16F627A with 4096 words, 256 data bytes"},
    {"12f629", PicVariant::pic12f629, "sim pic12f629", 0, "user mask 0x01FF, bandgap bits 13:12, CP bit 7"},
    {"12f675", PicVariant::pic12f675, "sim pic12f675", 0, "as the 12F629"},
    {"16f630", PicVariant::pic16f630, "sim pic16f630", 0, "as the 12F629"},
    {"16f676", PicVariant::pic16f676, "sim pic16f676", 0, "as the 12F629"},
    {"16f873a", PicVariant::pic16f873a, "sim pic16f873a", 0, "configuration mask 0x2FCF, CP bit 13, 4096 words"},
    {"16f874a", PicVariant::pic16f874a, "sim pic16f874a", 0, "as the 16F873A"},
    {"16f876a", PicVariant::pic16f876a, "sim pic16f876a", 0, "as the 16F873A with 8192 words, 256 data bytes"},
    {"16f877a", PicVariant::pic16f877a, "sim pic16f877a", 0, "as the 16F876A"},
    {"16f87", PicVariant::pic16f87, "sim pic16f87", 0, "CONFIG1 mask 0x3FFF, CONFIG2 at 0x2008 (mask 0x0003)"},
    {"16f88", PicVariant::pic16f88, "sim pic16f88", 0, "as the 16F87"},
    {"16f818", PicVariant::pic16f818, "sim pic16f818", 0, "one configuration word, mask 0x3FFF, 1024 words"},
    {"16f819", PicVariant::pic16f819, "sim pic16f819", 0, "as the 16F818 with 2048 words, 256 data bytes"},
    {"16f882", PicVariant::pic16f882, "sim pic16f882", 0, "CP bit 6, CPD bit 7, CONFIG2 mask 0x0700, 2048 words"},
    {"16f883", PicVariant::pic16f883, "sim pic16f883", 0, "as the 16F882 with 4096 words, 256 data bytes"},
    {"16f884", PicVariant::pic16f884, "sim pic16f884", 0, "as the 16F883"},
    {"16f886", PicVariant::pic16f886, "sim pic16f886", 0, "as the 16F883 with 8192 words"},
    {"16f887", PicVariant::pic16f887, "sim pic16f887", 0, "as the 16F886"},
    {"16f870", PicVariant::pic16f870, "sim pic16f870", 0, "configuration mask 0x3BFF, CP in two copies, all only"},
    {"16f871", PicVariant::pic16f871, "sim pic16f871", 0, "as the 16F870"},
    {"16f872", PicVariant::pic16f872, "sim pic16f872", 0, "as the 16F870"},
    {"16f873", PicVariant::pic16f873, "sim pic16f873", 0, "as the 16F870 with 4096 words and half, upper 256"},
    {"16f874", PicVariant::pic16f874, "sim pic16f874", 0, "as the 16F873"},
    {"16f876", PicVariant::pic16f876, "sim pic16f876", 0, "as the 16F873 with 8192 words, 256 data bytes"},
    {"16f877", PicVariant::pic16f877, "sim pic16f877", 0, "as the 16F876"},
};

// Which program words each code-protection option protects, as gputils' comments
// on the options give them.
struct CpOption {
    const char* name;
    std::uint16_t from;  // 0xFFFF: none; half and upper_256 below: from the part's size
};
constexpr std::uint16_t half = 0xFFFE, upper_256 = 0xFFFD;
const CpOption cp_options[] = {
    {"_CP_ON", 0},      {"_CP_ALL", 0},  {"_CP_75", 0x0200}, {"_CP_50", 0x0400},
    {"_CP_HALF", half}, {"_CP_UPPER_256", upper_256}, {"_CP_OFF", 0xFFFF},
};

long long first_protected(const CpOption& o, std::size_t words)
{
    if (o.from == half)
        return static_cast<long long>(words / 2);
    if (o.from == upper_256)
        return static_cast<long long>(words - 256);
    return o.from < words ? o.from : static_cast<long long>(words);
}

std::string hex(long long v)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", v);
    return text;
}

void agree(const std::string& row, const char* field, long long ours, const Part& part, long long theirs)
{
    if (ours != theirs)
        ADD_FAILURE() << "row " << row << ", " << field << ": the row has " << hex(ours) << ", gputils' "
                      << part.gputils << " has " << hex(theirs) << " (" << part.differs << ")";
}

std::string host_row_name(const chip_info& row)
{
    return std::string(row.name) + " (-T " + std::to_string(row.nameval) + ")";
}

class GputilsRows : public testing::Test {
protected:
    void SetUp() override
    {
        if (!support::gputils_installed())
            GTEST_SKIP() << "gputils is not installed (" << support::gputils_root
                         << " missing): apt-get install gputils to check the rows against it";
    }

    // The part as gputils has it, with the ranges and the configuration words
    // (one, or CONFIG1 and CONFIG2) these rows have; a failure when it cannot be read.
    static support::GputilsPart read(const Part& p)
    {
        support::GputilsReading reading = support::read_gputils_part(p.gputils);
        EXPECT_EQ(reading.refusal, "");
        if (!reading.part)
            return {};
        const support::GputilsPart& g = *reading.part;
        EXPECT_TRUE(g.idlocs && g.config && g.eedata) << p.gputils << ": no ID, configuration or EEDATA range";
        const bool described = g.config && g.config->size() <= 2 &&
                               g.config_word(static_cast<std::uint16_t>(g.config->start)) &&
                               (g.config->size() == 1 || g.config_word(static_cast<std::uint16_t>(g.config->end)));
        EXPECT_TRUE(described) << p.gputils << ": not one or two configuration words the header describes";
        return g;
    }

    // CONFIG2's implemented bits; 0: the part has none.
    static std::uint16_t config2_mask(const support::GputilsPart& g)
    {
        if (!g.config || g.config->size() < 2)
            return 0;
        const support::ConfigWord* w = g.config_word(static_cast<std::uint16_t>(g.config->start + 1));
        return w ? w->implemented_mask() : 0;
    }

    static std::uint16_t config_mask(const support::GputilsPart& g)
    {
        const support::ConfigWord* w = g.config ? g.config_word(static_cast<std::uint16_t>(g.config->start)) : nullptr;
        return w ? w->implemented_mask() : 0;
    }
};

// Each part's own row (-T by its name), and the row of old that stands for it.
TEST_F(GputilsRows, HostRowHoldsWhatGputilsHas)
{
    for (const Part& p : parts) {
        const support::GputilsPart g = read(p);
        if (!g.idlocs || !g.config || !g.eedata)
            continue;
        const support::ConfigWord& word = *g.config_word(static_cast<std::uint16_t>(g.config->start));
        std::vector<const chip_info*> rows{&chips[chip_row_named(p.gputils).value_or(0)]};
        EXPECT_NE(rows[0]->chiptype, 0) << "no host row for " << p.gputils;
        if (p.host_row != 0)
            rows.push_back(&chips[chip_row(p.host_row)]);
        for (const chip_info* row : rows) {
            const bool own = row->nameval == 0;
            const std::string name = own ? std::string(row->name) : host_row_name(*row);
            agree(name, "program words", row->prog_size, p, g.program_words);
            agree(name, "data EEPROM bytes", row->eeprom_size, p, g.eedata->size());
            agree(name, "data EEPROM address", row->pic.data_address, p, g.eedata->start);
            agree(name, "ID address", row->pic.id_address, p, g.idlocs->start);
            agree(name, "configuration address", row->pic.config_address, p, g.config->start);
            // The row compares only bits the part has: others read back as the part likes.
            if ((row->pic.config_bits & ~config_mask(g)) != 0)
                ADD_FAILURE() << "row " << name << ", configuration bits: the row compares "
                              << hex(row->pic.config_bits) << ", gputils' " << p.gputils << " implements only "
                              << hex(config_mask(g)) << " (" << p.differs << ")";
            if (!own)
                continue;
            const std::uint16_t cp_on = word.option("_CP_ON").value_or(word.option("_CP_ALL").value_or(0x3FFF));
            agree(name, "configuration bits compared (the header's, no bandgap)", row->pic.config_bits, p,
                  config_mask(g));
            agree(name, "code protection bits (those _CP_ON or _CP_ALL clears)", row->pic.cp_bits, p,
                  ~cp_on & 0x3FFF);
            agree(name, "data protection bits (those _CPD_ON clears)", row->pic.cpd_bits, p,
                  ~word.option("_CPD_ON").value_or(0x3FFF) & 0x3FFF);
            agree(name, "has a device ID", row->pic.device_id != 0, p, g.devid.has_value());
            if (row->pic.osccal_address != 0)
                agree(name, "OSCCAL address (the last program word)", row->pic.osccal_address, p,
                      g.program_words - 1);
        }
    }
}

// A row standing for several parts compares the bits all of them implement, no fewer.
TEST_F(GputilsRows, HostRowComparesEveryBitItsPartsShare)
{
    const chip_info& row = chips[chip_row(parts[0].host_row)];
    std::uint16_t shared = 0x3FFF;
    for (const Part& p : parts)
        if (p.host_row == parts[0].host_row)
            shared &= config_mask(read(p));
    if (row.pic.config_bits != shared)
        ADD_FAILURE() << "row " << host_row_name(row) << ", configuration bits: the row has "
                      << hex(row.pic.config_bits) << ", the bits gputils gives all of 16c84, 16f84 and 16f84a are "
                      << hex(shared);
}

TEST_F(GputilsRows, SimulatedChipsHoldWhatGputilsHas)
{
    for (const Part& p : parts) {
        const support::GputilsPart g = read(p);
        if (!g.idlocs || !g.config || !g.eedata)
            continue;
        const sim::PicVariantInfo& v = sim::pic_variant_info(p.variant);
        const support::ConfigWord& word = *g.config_word(static_cast<std::uint16_t>(g.config->start));
        const std::uint16_t cp_on = word.option("_CP_ON").value_or(word.option("_CP_ALL").value_or(0x3FFF));
        agree(p.sim_row, "program words", static_cast<long long>(v.program_words), p, g.program_words);
        agree(p.sim_row, "data EEPROM bytes", static_cast<long long>(v.data_bytes), p, g.eedata->size());
        agree(p.sim_row, "ID address", sim::pic_map::config_base, p, g.idlocs->start);
        agree(p.sim_row, "ID words", sim::PicImage::id_words, p, g.idlocs->size());
        agree(p.sim_row, "configuration address", sim::pic_map::config_word_address, p, g.config->start);
        agree(p.sim_row, "CONFIG2 bits (at 0x2008)", sim::pic_family_info(v.family).config2_mask, p, config2_mask(g));
        agree(p.sim_row, "code protection bits (those _CP_ON or _CP_ALL clears)", v.cp_bits, p, ~cp_on & 0x3FFF);
        agree(p.sim_row, "data protection bit (the one _CPD_ON clears)", v.cpd_bit, p,
              ~word.option("_CPD_ON").value_or(0x3FFF) & 0x3FFF);
        // The bandgap bits are factory trim, no option of the header.
        agree(p.sim_row, "configuration bits implemented (with no bandgap)",
              sim::config_implemented(v) & ~v.bandgap_mask, p, word.implemented_mask());
        agree(p.sim_row, "configuration bits that read 1", v.config_reads_one, p,
              v.family == sim::PicFamily::x84 || v.family == sim::PicFamily::x84a ? ~word.implemented_mask() & 0x3FFF
                                                                                : 0);
        agree(p.sim_row, "has a device ID", v.device_id != 0, p, g.devid.has_value());
        if (g.devid)
            agree(p.sim_row, "device ID address", sim::pic_map::device_id_address, p, g.devid->start);
        if (sim::has_calibration(v))
            agree(p.sim_row, "OSCCAL address (the last program word)", v.osccal_address, p, g.program_words - 1);
        for (const CpOption& o : cp_options) {
            const std::optional<std::uint16_t> value = word.option(o.name);
            if (!value)
                continue;
            const long long from = first_protected(o, v.program_words);
            agree(p.sim_row, (std::string("first word protected by ") + o.name).c_str(),
                  static_cast<long long>(sim::protected_from(v, *value)), p, from);
        }
    }
}

// Vdd-first entry fails on a part that runs its program at once: the internal
// oscillator without MCLR. The family rows name those FOSC values.
TEST_F(GputilsRows, SimulatedEntryHoldsGputilsOscillatorOptions)
{
    for (const Part& p : parts) {
        const sim::PicFamilyInfo& f = sim::pic_family_of(p.variant);
        if (f.fosc_mask == 0)
            continue;
        const support::GputilsPart g = read(p);
        const support::ConfigWord* word = g.config ? g.config_word(static_cast<std::uint16_t>(g.config->start)) : nullptr;
        if (!word)
            continue;
        const std::uint16_t io = word->option("_INTRC_OSC_NOCLKOUT").value_or(0);
        const std::uint16_t clkout = word->option("_INTRC_OSC_CLKOUT").value_or(0);
        agree(p.sim_row, "internal oscillator, I/O (FOSC)", f.intosc[0], p, io & f.fosc_mask);
        agree(p.sim_row, "internal oscillator, CLKOUT (FOSC)", f.intosc[1], p, clkout & f.fosc_mask);
        // LP is FOSC all 0: the bits it clears are the field.
        agree(p.sim_row, "FOSC bits (those _LP_OSC clears)", f.fosc_mask, p,
              ~word->option("_LP_OSC").value_or(0x3FFF) & 0x3FFF);
        agree(p.sim_row, "MCLRE bit", f.mclre_bit, p, ~word->option("_MCLRE_OFF").value_or(0x3FFF) & 0x3FFF);
    }
}

// What the reader does not understand it refuses, naming the file and line.
TEST(GputilsReader, RefusesWhatItCannotRead)
{
    struct Case {
        bool header;
        const char* text;
        const char* refusal;
    };
    const Case cases[] = {
        {false, "LIBPATH .\nCODEBLOCK NAME=page START=0x0 END=0x3FF\n", "t:2: unknown directive CODEBLOCK"},
        {false, "CODEPAGE NAME=page START=0x0 END=3FF\n", "t:1: unreadable number in END=3FF"},
        {false, "CODEPAGE NAME=page START=0x0 END=0x3FF FILL=0\n", "t:1: unknown CODEPAGE field FILL=0"},
        {false, "CODEPAGE NAME=page START=0x0 END=0x3FF\nCODEPAGE NAME=.calib START=0x2008 END=0x2008\n",
         "t:2: CODEPAGE .calib above program memory is not one the check knows"},
        {false, "CODEPAGE NAME=.config START=0x2007 END=0x2007\n", "t: no CODEPAGE of program memory"},
        {true, "_CONFIG EQU H'2007'\n;----- CONFIG Options ---\n_CP_ON EQU 0x000F\n",
         "t:3: not an option of CONFIG (_NAME EQU H'nnnn'): _CP_ON EQU 0x000F"},
        {true, ";----- CONFIG Options ---\n_CP_ON EQU H'000F'\n", "t: CONFIG has options but no _CONFIG EQU address"},
        {true, "_CONFIG EQU H'2007'\n", "t: no CONFIG Options section"},
    };
    for (const Case& c : cases) {
        support::GputilsPart part;
        const std::string refusal =
            c.header ? support::read_header(c.text, "t", part) : support::read_linker_script(c.text, "t", part);
        EXPECT_EQ(refusal, c.refusal) << c.text;
    }
}

}  // namespace
