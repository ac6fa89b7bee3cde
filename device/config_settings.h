// Configuration words by their fields' names: NAME=VALUE settings applied to a
// word, and a word told back as NAME=VALUE. Names and values are taken in any
// case.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device/chip_table.h"
#include "device/config_fields.h"
#include "host/result.h"

// One NAME=VALUE, as typed.
struct FieldSetting {
    std::string field;
    std::string value;
};

// What settings do to a word: the bits of the fields they name, and those bits' values.
struct ConfigOverlay {
    std::uint16_t mask = 0;
    std::uint16_t bits = 0;
    std::uint16_t over(std::uint16_t word) const { return static_cast<std::uint16_t>((word & ~mask) | bits); }
};

// The settings for the row's word `word` (1 or 2) resolved, or a usage error
// (status 1) that says what is wrong and lists the part's fields and values:
// a word the part does not have, a field it does not have (or cannot name), a
// value the field does not have, a field given twice.
host::Result<ConfigOverlay> resolve_settings(const chip_info& row, int word, const std::vector<FieldSetting>& settings);

// "FOSC=HS WDTE=OFF ...": each field's value by name, or as a number (its bits
// in place, 0x0400) when it has no name.
std::string describe_fields(const ConfigWordFields& word, std::uint16_t value);

// The part's fields and their values, a line each, for a refusal.
std::string list_fields(const chip_info& row);
