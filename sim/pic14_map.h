// The chip's address map, shared by the parts of its model.
#pragma once

#include <cstdint>

namespace sim::pic_map {

constexpr std::uint16_t word_mask = 0x3FFF;
constexpr std::uint16_t config_base = 0x2000;
constexpr std::uint16_t config_word_address = 0x2007;
constexpr std::uint16_t device_id_address = 0x2006;
constexpr std::uint16_t reserved_address = 0x2004;  // and 0x2005

inline bool in_config_space(std::uint16_t pc) { return pc >= config_base; }

// 0x2004-0x2006 are not cells (a device ID at 0x2006 is computed), nor is
// anything past the configuration word.
inline bool is_stored_config(std::uint16_t address)
{
    return address <= config_base + 3 || address == config_word_address;
}

}  // namespace sim::pic_map
