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
    pic16f873a,
    pic16f874a,
    pic16f876a,
    pic16f877a,
    pic16f87,
    pic16f88,
    pic16f818,
    pic16f819,
    pic16f882,
    pic16f883,
    pic16f884,
    pic16f886,
    pic16f887,
    pic16f870,
    pic16f871,
    pic16f872,
    pic16f873,
    pic16f874,
    pic16f876,
    pic16f877,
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
    // Program memory write latches: a load fills the one the low PC bits pick, and
    // a write takes the whole aligned block of them (1: the word at the PC alone).
    std::size_t latches;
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
inline constexpr CpLevel f88x_cp[] = {{0x0040, 0x0000, 0x0000}};
// Two copies of CP1:CP0 (bits 13:12 and 5:4): 00 all, 01 the upper half, 10 the
// last 256 words; either copy protects on its own.
template <std::uint16_t words>
inline constexpr CpLevel f877_cp[] = {
    {0x3000, 0x0000, 0x0000}, {0x3000, 0x1000, words / 2}, {0x3000, 0x2000, words - 256},
    {0x0030, 0x0000, 0x0000}, {0x0030, 0x0010, words / 2}, {0x0030, 0x0020, words - 256},
};
// The 2K parts have only "all": the two values they lack are taken to protect all too.
inline constexpr CpLevel f870_cp[] = {
    {0x3000, 0x0000, 0x0000}, {0x3000, 0x1000, 0x0000}, {0x3000, 0x2000, 0x0000},
    {0x0030, 0x0000, 0x0000}, {0x0030, 0x0010, 0x0000}, {0x0030, 0x0020, 0x0000},
};

inline constexpr std::array<PicVariantInfo, 34> rows{{
    // part                  name       family            words  data  0x08 word  0x08 byte  device ID  stored  reads 1  CP bits  CP levels  CPD     OSCCAL  bandgap latches
    {PicVariant::pic16c84, "16c84",   PicFamily::x84,   1024,  64,   10 * ms,   10 * ms,   0,         0x3FFF, 0x3FE0,  0x0010,  c84_cp,    0,      0,      0, 1},
    {PicVariant::pic16f84, "16f84",   PicFamily::x84,   1024,  64,   10 * ms,   10 * ms,   0,         0x3FFF, 0x0000,  0x3FF0,  f84_cp,    0,      0,      0, 1},
    {PicVariant::pic16f84a, "16f84a",  PicFamily::x84a,  1024,  64,   8 * ms,    8 * ms,    0x0560,    0x3FFF, 0x0000,  0x3FF0,  f84_cp,    0,      0,      0, 1},
    {PicVariant::pic16x64, "16x64",   PicFamily::x84,   2048,  64,   10 * ms,   10 * ms,   0,         0x3FFF, 0x0000,  0x3FF0,  f84_cp,    0,      0,      0, 1},
    {PicVariant::pic16f83, "16f83",   PicFamily::x84,   512,   64,   10 * ms,   10 * ms,   0,         0x3FFF, 0x0000,  0x3FF0,  f84_cp,    0,      0,      0, 1},
    {PicVariant::pic16f627, "16f627",  PicFamily::f627,  1024,  128,  13 * ms,   13 * ms,   0x07A0,    0x3DFF, 0x0000,  0x3C00,  f627_cp,   0x0100, 0,      0, 1},
    {PicVariant::pic16f628, "16f628",  PicFamily::f627,  2048,  128,  13 * ms,   13 * ms,   0x07C0,    0x3DFF, 0x0000,  0x3C00,  f627_cp,   0x0100, 0,      0, 1},
    {PicVariant::pic16f627a, "16f627a", PicFamily::f627a, 1024,  128,  4 * ms,    6 * ms,    0x1040,    0x21FF, 0x0000,  0x2000,  f627a_cp,  0x0100, 0,      0, 1},
    {PicVariant::pic16f628a, "16f628a", PicFamily::f627a, 2048,  128,  4 * ms,    6 * ms,    0x1060,    0x21FF, 0x0000,  0x2000,  f627a_cp,  0x0100, 0,      0, 1},
    {PicVariant::pic16f648a, "16f648a", PicFamily::f627a, 4096,  256,  4 * ms,    6 * ms,    0x1100,    0x21FF, 0x0000,  0x2000,  f627a_cp,  0x0100, 0,      0, 1},
    {PicVariant::pic12f629, "12f629",  PicFamily::f629,  1024,  128,  3 * ms,    6 * ms,    0x0F80,    0x31FF, 0x0000,  0x0080,  f629_cp,   0x0100, 0x03FF, 0x3000, 1},
    {PicVariant::pic12f675, "12f675",  PicFamily::f629,  1024,  128,  3 * ms,    6 * ms,    0x0FC0,    0x31FF, 0x0000,  0x0080,  f629_cp,   0x0100, 0x03FF, 0x3000, 1},
    {PicVariant::pic16f630, "16f630",  PicFamily::f629,  1024,  128,  3 * ms,    6 * ms,    0x10C0,    0x31FF, 0x0000,  0x0080,  f629_cp,   0x0100, 0x03FF, 0x3000, 1},
    {PicVariant::pic16f676, "16f676",  PicFamily::f629,  1024,  128,  3 * ms,    6 * ms,    0x10E0,    0x31FF, 0x0000,  0x0080,  f629_cp,   0x0100, 0x03FF, 0x3000, 1},
    {PicVariant::pic16f873a, "16f873a", PicFamily::f87xa, 4096,  128,  10 * ms,   10 * ms,   0x0E40,    0x2FCF, 0x0000,  0x2000,  f627a_cp,  0x0100, 0,      0,       8},
    {PicVariant::pic16f874a, "16f874a", PicFamily::f87xa, 4096,  128,  10 * ms,   10 * ms,   0x0E60,    0x2FCF, 0x0000,  0x2000,  f627a_cp,  0x0100, 0,      0,       8},
    {PicVariant::pic16f876a, "16f876a", PicFamily::f87xa, 8192,  256,  10 * ms,   10 * ms,   0x0E00,    0x2FCF, 0x0000,  0x2000,  f627a_cp,  0x0100, 0,      0,       8},
    {PicVariant::pic16f877a, "16f877a", PicFamily::f87xa, 8192,  256,  10 * ms,   10 * ms,   0x0E20,    0x2FCF, 0x0000,  0x2000,  f627a_cp,  0x0100, 0,      0,       8},
    {PicVariant::pic16f87,  "16f87",   PicFamily::f87,   4096,  256,  1 * ms,    1 * ms,    0x0720,    0x3FFF, 0x0000,  0x2000,  f627a_cp,  0x0100, 0,      0,       4},
    {PicVariant::pic16f88,  "16f88",   PicFamily::f87,   4096,  256,  1 * ms,    1 * ms,    0x0760,    0x3FFF, 0x0000,  0x2000,  f627a_cp,  0x0100, 0,      0,       4},
    {PicVariant::pic16f818, "16f818",  PicFamily::f818,  1024,  128,  1 * ms,    1 * ms,    0x04C0,    0x3FFF, 0x0000,  0x2000,  f627a_cp,  0x0100, 0,      0,       4},
    {PicVariant::pic16f819, "16f819",  PicFamily::f818,  2048,  256,  1 * ms,    1 * ms,    0x04E0,    0x3FFF, 0x0000,  0x2000,  f627a_cp,  0x0100, 0,      0,       4},
    {PicVariant::pic16f882, "16f882",  PicFamily::f88x,  2048,  128,  3 * ms,    6 * ms,    0x2000,    0x3FFF, 0x0000,  0x0040,  f88x_cp,   0x0080, 0,      0,       4},
    {PicVariant::pic16f883, "16f883",  PicFamily::f88x,  4096,  256,  3 * ms,    6 * ms,    0x2020,    0x3FFF, 0x0000,  0x0040,  f88x_cp,   0x0080, 0,      0,       4},
    {PicVariant::pic16f884, "16f884",  PicFamily::f88x,  4096,  256,  3 * ms,    6 * ms,    0x2040,    0x3FFF, 0x0000,  0x0040,  f88x_cp,   0x0080, 0,      0,       4},
    {PicVariant::pic16f886, "16f886",  PicFamily::f88x,  8192,  256,  3 * ms,    6 * ms,    0x2060,    0x3FFF, 0x0000,  0x0040,  f88x_cp,   0x0080, 0,      0,       8},
    {PicVariant::pic16f887, "16f887",  PicFamily::f88x,  8192,  256,  3 * ms,    6 * ms,    0x2080,    0x3FFF, 0x0000,  0x0040,  f88x_cp,   0x0080, 0,      0,       8},
    {PicVariant::pic16f870, "16f870",  PicFamily::f877,  2048,  64,   8 * ms,    8 * ms,    0x0D00,    0x3BFF, 0x0000,  0x3030,  f870_cp,   0x0100, 0,      0,       1},
    {PicVariant::pic16f871, "16f871",  PicFamily::f877,  2048,  64,   8 * ms,    8 * ms,    0x0D20,    0x3BFF, 0x0000,  0x3030,  f870_cp,   0x0100, 0,      0,       1},
    {PicVariant::pic16f872, "16f872",  PicFamily::f877,  2048,  64,   8 * ms,    8 * ms,    0x08E0,    0x3BFF, 0x0000,  0x3030,  f870_cp,   0x0100, 0,      0,       1},
    {PicVariant::pic16f873, "16f873",  PicFamily::f877,  4096,  128,  8 * ms,    8 * ms,    0x0960,    0x3BFF, 0x0000,  0x3030,  f877_cp<4096>, 0x0100, 0,  0,       1},
    {PicVariant::pic16f874, "16f874",  PicFamily::f877,  4096,  128,  8 * ms,    8 * ms,    0x0920,    0x3BFF, 0x0000,  0x3030,  f877_cp<4096>, 0x0100, 0,  0,       1},
    {PicVariant::pic16f876, "16f876",  PicFamily::f877,  8192,  256,  8 * ms,    8 * ms,    0x09E0,    0x3BFF, 0x0000,  0x3030,  f877_cp<8192>, 0x0100, 0,  0,       1},
    {PicVariant::pic16f877, "16f877",  PicFamily::f877,  8192,  256,  8 * ms,    8 * ms,    0x09A0,    0x3BFF, 0x0000,  0x3030,  f877_cp<8192>, 0x0100, 0,  0,       1},
}};
// clang-format on

}  // namespace pic_variant_rows

inline constexpr const std::array<PicVariantInfo, 34>& pic_variants = pic_variant_rows::rows;

constexpr const PicVariantInfo& pic_variant_info(PicVariant v) { return pic_variants[static_cast<std::size_t>(v)]; }

constexpr const PicFamilyInfo& pic_family_of(PicVariant v) { return pic_family_info(pic_variant_info(v).family); }

}  // namespace sim
