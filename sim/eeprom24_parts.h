// The 24Cxx parts the board can hold: one row of plain data per part.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace sim {

enum class EepromVariant { c24c08, c24c16, c24c65 };

struct EepromPart {
    EepromVariant variant;
    std::size_t size;          // bytes in the array
    std::size_t write_window;  // bytes one write can hold: the page, or the 24C65's cache
    std::size_t timed_page;    // bytes that cost one write time each in the write cycle
    int address_bytes;         // word address bytes after a write control byte
    std::uint8_t block_bits;   // control byte bits (of 3-1) that carry address bits 8 and up
    std::uint8_t pin_bits;     // control byte bits (of 3-1) compared with the address pins
    bool has_wp_pin;
    std::uint64_t write_time_ns;  // the longest write cycle of one timed page
};

inline constexpr std::array<EepromPart, 3> eeprom_parts{{
    // variant               size  window timed addr block pins  WP     write
    {EepromVariant::c24c08, 1024, 16, 16, 1, 0x06, 0x08, true, 5'000'000},
    {EepromVariant::c24c16, 2048, 16, 16, 1, 0x0E, 0x00, true, 5'000'000},
    {EepromVariant::c24c65, 8192, 64, 8, 2, 0x00, 0x0E, false, 5'000'000},
}};

constexpr const EepromPart& eeprom_part(EepromVariant v)
{
    for (const auto& part : eeprom_parts)
        if (part.variant == v)
            return part;
    return eeprom_parts.front();  // unreachable: every variant has a row
}

}  // namespace sim
