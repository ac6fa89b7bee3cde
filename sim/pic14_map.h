// The chip's address map, shared by the parts of its model.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sim::pic_map {

constexpr std::uint16_t word_mask = 0x3FFF;
constexpr std::uint16_t config_base = 0x2000;
constexpr std::uint16_t config_word_address = 0x2007;
constexpr std::uint16_t device_id_address = 0x2006;
constexpr std::uint16_t reserved_address = 0x2004;  // and 0x2005
constexpr std::uint16_t config2_address = 0x2008;
constexpr std::uint16_t calibration_address = 0x2009;
constexpr std::size_t id_row_words = 4;      // 0x2000-0x2003
constexpr std::size_t erase_row_words = 32;  // what an erase-only Begin Programming takes of program memory
constexpr std::size_t row_erase_words = 16;  // what Row Erase (0x11) takes
constexpr std::size_t max_latches = 8;

inline bool in_config_space(std::uint16_t pc) { return pc >= config_base; }

// The ID words and the configuration word; 0x2004-0x2006 are not cells (a device
// ID at 0x2006 is computed). What lies past the configuration word is the part's.
inline bool is_id_or_config(std::uint16_t address)
{
    return address <= config_base + 3 || address == config_word_address;
}

}  // namespace sim::pic_map
