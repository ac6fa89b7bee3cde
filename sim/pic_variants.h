// What tells the simulated 14-bit PICs apart, one row per part; what a family
// shares is its row in pic_families.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "sim/chip.h"
#include "sim/pic_families.h"

namespace sim {

enum class PicVariant {
    pic16c84,
    pic16f84,
    pic16f84a,
    pic16x64,
    pic16f83,
    pic16f627,
    pic16f628,
    pic16f627a,
    pic16f628a,
    pic16f648a,
    pic12f629,
    pic12f675,
    pic16f630,
    pic16f676,
};

// The configuration bits under `mask` equal to `value` protect the program words
// from `from` up. A part protects from the lowest `from` of the levels that apply.
struct CpLevel {
    std::uint16_t mask;
    std::uint16_t value;
    std::uint16_t from;
};

struct PicVariantInfo {
    PicVariant variant;
    const char* name;  // the board file's chip =
    PicFamily family;
    std::size_t program_words;       // size of the array the low PC bits address
    std::size_t data_bytes;          // data EEPROM; the low PC bits (size - 1) pick the byte
    BoardTime cycle_ns;              // 0x08 on a program, ID or configuration word, ns
    BoardTime data_cycle_ns;         // the same for a data EEPROM byte
    std::uint16_t device_id;         // at 0x2006, revision in bits 4:0; 0: none (0x2006 reads 0x3FFF)
    std::uint16_t config_stored;     // configuration bits kept; the others read 0
    std::uint16_t config_reads_one;  // configuration bits that read 1 whatever is stored
    std::uint16_t cp_bits;           // every code-protection bit (cleared by "starts protected")
    std::span<const CpLevel> cp_levels;
    std::uint16_t cpd_bit;         // 0 protects the data EEPROM; none: the data goes with the program's protection
    std::uint16_t osccal_address;  // factory oscillator trim (a RETLW); 0: none
    std::uint16_t bandgap_mask;    // factory bandgap trim in the configuration word; 0: none
};

// The configuration bits the part has.
constexpr std::uint16_t config_implemented(const PicVariantInfo& v)
{
    return static_cast<std::uint16_t>(v.config_stored & ~v.config_reads_one);
}

constexpr bool has_calibration(const PicVariantInfo& v) { return v.osccal_address != 0; }

// The first program word that configuration `config` protects (program_words: none).
constexpr std::size_t protected_from(const PicVariantInfo& v, std::uint16_t config)
{
    std::size_t from = v.program_words;
    for (const CpLevel& level : v.cp_levels)
        if ((config & level.mask) == level.value && level.from < from)
            from = level.from;
    return from;
}

namespace pic_variant_rows {

constexpr BoardTime ms = 1'000'000;

// clang-format off
inline constexpr CpLevel c84_cp[] = {{0x0010, 0x0000, 0x0000}};
inline constexpr CpLevel f84_cp[] = {{0x3FF0, 0x0000, 0x0000}};
// Two copies of CP1:CP0 (bits 13:12 and 11:10): 00 all, 01 from 0x0200, 10 from 0x0400.
// Either copy protects on its own.
inline constexpr CpLevel f627_cp[] = {
    {0x3000, 0x0000, 0x0000}, {0x3000, 0x1000, 0x0200}, {0x3000, 0x2000, 0x0400},
    {0x0C00, 0x0000, 0x0000}, {0x0C00, 0x0400, 0x0200}, {0x0C00, 0x0800, 0x0400},
};
inline constexpr CpLevel f627a_cp[] = {{0x2000, 0x0000, 0x0000}};
inline constexpr CpLevel f629_cp[] = {{0x0080, 0x0000, 0x0000}};

inline constexpr std::array<PicVariantInfo, 14> rows{{
    // part                  name       family            words  data  0x08 word  0x08 byte  device ID  stored  reads 1  CP bits  CP levels  CPD     OSCCAL  bandgap
    {PicVariant::pic16c84, "16c84",   PicFamily::x84,   1024,  64,   10 * ms,   10 * ms,   0,         0x3FFF, 0x3FE0,  0x0010,  c84_cp,    0,      0,      0},
    {PicVariant::pic16f84, "16f84",   PicFamily::x84,   1024,  64,   10 * ms,   10 * ms,   0,         0x3FFF, 0x0000,  0x3FF0,  f84_cp,    0,      0,      0},
    {PicVariant::pic16f84a, "16f84a",  PicFamily::x84a,  1024,  64,   8 * ms,    8 * ms,    0x0560,    0x3FFF, 0x0000,  0x3FF0,  f84_cp,    0,      0,      0},
    {PicVariant::pic16x64, "16x64",   PicFamily::x84,   2048,  64,   10 * ms,   10 * ms,   0,         0x3FFF, 0x0000,  0x3FF0,  f84_cp,    0,      0,      0},
    {PicVariant::pic16f83, "16f83",   PicFamily::x84,   512,   64,   10 * ms,   10 * ms,   0,         0x3FFF, 0x0000,  0x3FF0,  f84_cp,    0,      0,      0},
    {PicVariant::pic16f627, "16f627",  PicFamily::f627,  1024,  128,  13 * ms,   13 * ms,   0x07A0,    0x3DFF, 0x0000,  0x3C00,  f627_cp,   0x0100, 0,      0},
    {PicVariant::pic16f628, "16f628",  PicFamily::f627,  2048,  128,  13 * ms,   13 * ms,   0x07C0,    0x3DFF, 0x0000,  0x3C00,  f627_cp,   0x0100, 0,      0},
    {PicVariant::pic16f627a, "16f627a", PicFamily::f627a, 1024,  128,  4 * ms,    6 * ms,    0x1040,    0x21FF, 0x0000,  0x2000,  f627a_cp,  0x0100, 0,      0},
    {PicVariant::pic16f628a, "16f628a", PicFamily::f627a, 2048,  128,  4 * ms,    6 * ms,    0x1060,    0x21FF, 0x0000,  0x2000,  f627a_cp,  0x0100, 0,      0},
    {PicVariant::pic16f648a, "16f648a", PicFamily::f627a, 4096,  256,  4 * ms,    6 * ms,    0x1100,    0x21FF, 0x0000,  0x2000,  f627a_cp,  0x0100, 0,      0},
    {PicVariant::pic12f629, "12f629",  PicFamily::f629,  1024,  128,  3 * ms,    6 * ms,    0x0F80,    0x31FF, 0x0000,  0x0080,  f629_cp,   0x0100, 0x03FF, 0x3000},
    {PicVariant::pic12f675, "12f675",  PicFamily::f629,  1024,  128,  3 * ms,    6 * ms,    0x0FC0,    0x31FF, 0x0000,  0x0080,  f629_cp,   0x0100, 0x03FF, 0x3000},
    {PicVariant::pic16f630, "16f630",  PicFamily::f629,  1024,  128,  3 * ms,    6 * ms,    0x10C0,    0x31FF, 0x0000,  0x0080,  f629_cp,   0x0100, 0x03FF, 0x3000},
    {PicVariant::pic16f676, "16f676",  PicFamily::f629,  1024,  128,  3 * ms,    6 * ms,    0x10E0,    0x31FF, 0x0000,  0x0080,  f629_cp,   0x0100, 0x03FF, 0x3000},
}};
// clang-format on

}  // namespace pic_variant_rows

inline constexpr const std::array<PicVariantInfo, 14>& pic_variants = pic_variant_rows::rows;

constexpr const PicVariantInfo& pic_variant_info(PicVariant v) { return pic_variants[static_cast<std::size_t>(v)]; }

constexpr const PicFamilyInfo& pic_family_of(PicVariant v) { return pic_family_info(pic_variant_info(v).family); }

}  // namespace sim
