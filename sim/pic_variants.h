// What tells the PIC16x84 family members apart, one row per part.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "sim/chip.h"

namespace sim {

enum class PicVariant { pic16c84, pic16f84, pic16f84a, pic16x64 };

struct PicVariantInfo {
    PicVariant variant;
    std::size_t program_words;       // size of the array the low PC bits address
    BoardTime cycle_ns;              // erase/program cycle of a program, ID or configuration word, ns
    BoardTime data_cycle_ns;         // the same for a data EEPROM byte
    std::uint16_t cp_bits;           // configuration bits that are all 0 when protected
    std::uint16_t config_reads_one;  // configuration bits that read 1 whatever is stored
    bool has_device_id;              // 0x2006 holds a read-only device ID
    bool has_program_only;           // knows Begin Programming Only (0x18)
};

inline constexpr std::array<PicVariantInfo, 4> pic_variants{{
    {PicVariant::pic16c84, 1024, 10'000'000, 10'000'000, 0x0010, 0x3FE0, false, false},
    {PicVariant::pic16f84, 1024, 10'000'000, 10'000'000, 0x3FF0, 0x0000, false, false},
    {PicVariant::pic16f84a, 1024, 8'000'000, 8'000'000, 0x3FF0, 0x0000, true, true},
    {PicVariant::pic16x64, 2048, 10'000'000, 10'000'000, 0x3FF0, 0x0000, false, false},
}};

constexpr const PicVariantInfo& pic_variant_info(PicVariant v) { return pic_variants[static_cast<std::size_t>(v)]; }

}  // namespace sim
