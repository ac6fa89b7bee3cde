// The configuration field tables against gputils' headers, data nobody here
// wrote: every value of every field, applied to an erased word, must give the
// word of the header's option for it, and every option of the header must be a
// value of some field. A disagreement names the part, the field, the value and
// both words.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "device/chip_table.h"
#include "device/config_fields.h"
#include "support/gputils_part.h"

namespace {

constexpr std::uint16_t erased = 0x3FFF;

std::string hex(unsigned v)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", v);
    return text;
}

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The header's option for FIELD=VALUE: most are _FIELD_VALUE; the 16C84's
// header has the older _HS_OSC and _WDT_ON, the 16F870-872's _WRT_ENABLE_ON.
std::vector<std::string> equate_names(const std::string& field, const std::string& value)
{
    std::vector<std::string> names{"_" + field + "_" + value, "_" + field + "_ENABLE_" + value};
    if (field == "FOSC")
        names.push_back("_" + value + "_OSC");
    if (field == "WDTE")
        names.push_back("_WDT_" + value);
    return names;
}

// Header names compared in any case (the 16F870's _CP_All).
const support::ConfigOption* option_for(const support::ConfigWord& word, const std::string& field,
                                        const std::string& value)
{
    for (const std::string& name : equate_names(field, value))
        for (const support::ConfigOption& o : word.options)
            if (upper(o.name) == upper(name))
                return &o;
    return nullptr;
}

chip_info row_named(const char* part)
{
    chip_info row{};
    row.name = part;
    row.type = chip_pic;
    return row;
}

class ConfigFieldsGputils : public testing::Test {
protected:
    void SetUp() override
    {
        if (!support::gputils_installed())
            GTEST_SKIP() << "gputils is not installed (" << support::gputils_root
                         << " missing): apt-get install gputils to check the field tables against it";
    }

    static std::optional<support::GputilsPart> read(const std::string& part)
    {
        support::GputilsReading reading = support::read_gputils_part(part);
        EXPECT_EQ(reading.refusal, "") << part;
        return reading.part;
    }

    // Each value of each field the row can name against the header's options.
    static void values_agree(const std::string& part, const ConfigWordFields& table, const support::ConfigWord& word)
    {
        for (const ConfigField& f : table.fields) {
            if (f.refusal)
                continue;
            for (const ConfigValue& v : field_values(f)) {
                const std::uint16_t ours = static_cast<std::uint16_t>((erased & ~f.mask) | v.bits);
                const support::ConfigOption* o = option_for(word, f.name, v.name);
                if (!o)
                    ADD_FAILURE() << part << " " << table.name << " " << f.name << "=" << v.name << ": gives "
                                  << hex(ours) << ", gputils' header has no option for it";
                else if (o->value != ours)
                    ADD_FAILURE() << part << " " << table.name << " " << f.name << "=" << v.name << ": gives "
                                  << hex(ours) << ", gputils' " << o->name << " is " << hex(o->value);
            }
        }
    }

    // Masks: within the bits the part implements, apart, and all of them together.
    static void masks_agree(const std::string& part, const ConfigWordFields& table, const support::ConfigWord& word)
    {
        const std::uint16_t implemented = word.implemented_mask();
        std::uint16_t all = 0;
        for (const ConfigField& f : table.fields) {
            if (f.mask & ~implemented)
                ADD_FAILURE() << part << " " << table.name << " " << f.name << ": mask " << hex(f.mask)
                              << " reaches past gputils' implemented bits " << hex(implemented);
            if (f.mask & all)
                ADD_FAILURE() << part << " " << table.name << " " << f.name << ": mask " << hex(f.mask)
                              << " overlaps another field's";
            all = static_cast<std::uint16_t>(all | f.mask);
        }
        EXPECT_EQ(hex(table.mask), hex(implemented)) << part << " " << table.name << ": the word's mask";
        EXPECT_EQ(hex(all), hex(implemented)) << part << " " << table.name << ": the fields' bits together";
        EXPECT_EQ(hex(table.address), hex(word.address)) << part << " " << table.name;
    }

    // Every option that clears a bit is a named value of the field that holds the bits.
    static void options_named(const std::string& part, const ConfigWordFields& table, const support::ConfigWord& word)
    {
        for (const support::ConfigOption& o : word.options) {
            const std::uint16_t cleared = ~o.value & erased;
            if (cleared == 0)
                continue;
            bool named = false;
            for (const ConfigField& f : table.fields)
                if ((cleared & ~f.mask) == 0)
                    for (const ConfigValue& v : field_values(f))
                        named = named || v.bits == (o.value & f.mask);
            if (!named)
                ADD_FAILURE() << part << " " << table.name << ": gputils' " << o.name << " (" << hex(o.value)
                              << ") is no value of any field";
        }
    }
};

TEST_F(ConfigFieldsGputils, EveryPartsTablesGiveTheHeadersWords)
{
    for (const char* part : parts_with_config_fields()) {
        if (part[2] == 'x')
            continue;  // the rows of old, below
        const std::optional<support::GputilsPart> g = read(part);
        if (!g)
            continue;
        for (int n = 1; n <= 2; ++n) {
            const ConfigWordFields* table = config_fields(row_named(part), n);
            const support::ConfigWord* word = g->config_word(static_cast<std::uint16_t>(0x2006 + n));
            EXPECT_EQ(table != nullptr, word != nullptr)
                << part << ": CONFIG" << n << (table ? " in the table, not in gputils" : " in gputils, not in the table");
            if (!table || !word)
                continue;
            values_agree(part, *table, *word);
            masks_agree(part, *table, *word);
            options_named(part, *table, *word);
        }
    }
}

// The rows of old name only what a 16C84 and a 16F84 share, with the same bits on both.
TEST_F(ConfigFieldsGputils, RowsOfOldNameWhatBothPartsShare)
{
    for (const char* row : {"16x84", "16x64"}) {
        const ConfigWordFields* table = config_fields(row_named(row), 1);
        ASSERT_NE(table, nullptr) << row;
        for (const char* part : {"16c84", "16f84"}) {
            const std::optional<support::GputilsPart> g = read(part);
            if (!g)
                continue;
            const support::ConfigWord* word = g->config_word(0x2007);
            ASSERT_NE(word, nullptr) << part;
            values_agree(std::string(row) + " (as a " + part + ")", *table, *word);
        }
        int refused = 0;
        for (const ConfigField& f : table->fields)
            refused += f.refusal != nullptr;
        EXPECT_EQ(refused, 2) << row << ": PWRTE and CP differ between the parts";
    }
}

}  // namespace
