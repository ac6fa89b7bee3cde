// The fields of a PIC's configuration words by their data-sheet names (FOSC,
// WDTE, CP, ...) and their values by name, so that a user can say
// "FOSC=HS,WDTE=OFF" in place of a number, and a dump can say what a word means.
// One table per layout, shared by the parts that lay the word out alike; the
// row reaches its tables by its name.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "device/chip_table.h"

// How a field's values are named: a single bit that is ON when set (WDTE) or
// when clear (/PWRTE, CP, CPD), or a list of values with their bits.
enum class FieldValues : std::uint8_t { on_set, on_clear, listed };

struct ConfigValue {
    const char* name;    // "HS", "ALL", "RB3"
    std::uint16_t bits;  // the field's bits for it, in place in the word
};

struct ConfigField {
    const char* name;    // the data sheet's: "FOSC"
    std::uint16_t mask;  // its bits in the word
    FieldValues kind;
    std::span<const ConfigValue> listed = {};
    // Set when the row stands for parts that differ in this field: it cannot be
    // named, and this says why and what to do instead.
    const char* refusal = nullptr;
};

struct ConfigWordFields {
    const char* name;       // "CONFIG1", "CONFIG2"
    std::uint16_t address;  // 0x2007, 0x2008
    std::uint16_t mask;     // the bits the part implements, compared after a write
    std::span<const ConfigField> fields;
};

// The fields of the row's configuration word `word` (1: CONFIG1 at 0x2007,
// 2: CONFIG2 at 0x2008); nullptr when the row has no such word or no table.
const ConfigWordFields* config_fields(const chip_info& row, int word);

// The field's values by name: ON and OFF for a single bit, the list otherwise.
std::vector<ConfigValue> field_values(const ConfigField& field);

// The part names that have tables, for the checks against gputils.
std::vector<const char*> parts_with_config_fields();
