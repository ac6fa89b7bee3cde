// What the members of one family of 14-bit PICs share in programming mode: the
// commands they know, how their erases and 0x18 run, their erase times and the
// ways into programming mode. One row per family.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "sim/chip.h"

namespace sim {

enum class PicFamily { x84, x84a, f627, f627a, f629 };

// Begin Programming Only (0x18).
enum class ProgramOnly {
    none,      // not a command of the family
    internal,  // the chip times the cycle
    external,  // the cycle runs until End Programming (0x0A)
};

// When a bulk erase (0x09, 0x0B) runs.
enum class BulkEraseStart {
    on_begin,  // the command selects it; the next Begin Programming (with its load) runs it
    at_once,   // the command starts it, self-timed
};

enum class EntryOrder {
    vdd_first,  // supply, then MCLR to Vpp (or both in one write)
    either,     // also MCLR to Vpp while unpowered, then the supply
};

// Bit n set: command code n is one of the family's.
constexpr std::uint64_t command_set(std::initializer_list<unsigned> codes)
{
    std::uint64_t set = 0;
    for (unsigned c : codes)
        set |= std::uint64_t{1} << c;
    return set;
}

struct PicFamilyInfo {
    PicFamily family;
    std::uint64_t commands;
    ProgramOnly program_only;
    // 0x18 runs a selected bulk erase as 0x08 does (only with on_begin erases).
    bool program_only_runs_erase;
    BulkEraseStart bulk_erase;
    // 0x09 with the PC in the configuration space clears the configuration word
    // too, and does so on a code-protected part: the family's way out of protection.
    bool config_erase_unprotects;
    // 0x18's cycle; 0: half the cell's cycle. External: the least time before 0x0A.
    BoardTime program_only_ns;
    BoardTime erase_ns;    // 0x09, 0x0B
    BoardTime disable_ns;  // the 0x01, 0x07, 0x08 code-protection disable; 0: the family has none
    EntryOrder entry;
    // Vdd-first entry fails when the stored FOSC bits (under fosc_mask) are one of
    // `intosc` and the MCLRE bit is 0: the chip runs its program first.
    std::uint16_t fosc_mask;
    std::array<std::uint16_t, 2> intosc;
    std::uint16_t mclre_bit;
    std::array<std::uint16_t, 2> reserved;  // what 0x2004 and 0x2005 read
};

namespace pic_family_rows {

constexpr BoardTime ms = 1'000'000;
constexpr std::uint64_t x84 = command_set({0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0B});
constexpr std::uint64_t a_parts = command_set({0x00, 0x02, 0x03, 0x04, 0x05, 0x06, 0x08, 0x09, 0x0B});
constexpr std::uint64_t only = command_set({0x18});
constexpr std::uint64_t end = command_set({0x0A});

// clang-format off
inline constexpr std::array<PicFamilyInfo, 5> rows{{
    // family          commands          0x18                   0x18 erases  bulk erase          cfg erase  0x18 time  erase    disable  entry                  fosc    intosc        mclre   0x2004, 0x2005
    {PicFamily::x84,   x84,              ProgramOnly::none,     false, BulkEraseStart::on_begin, false,     0,         10 * ms, 10 * ms, EntryOrder::vdd_first, 0,      {0, 0},       0,      {0x3FFF, 0x3FFF}},
    {PicFamily::x84a,  x84 | only,       ProgramOnly::internal, true,  BulkEraseStart::on_begin, false,     0,         10 * ms, 10 * ms, EntryOrder::vdd_first, 0,      {0, 0},       0,      {0x3FFF, 0x3FFF}},
    {PicFamily::f627,  x84 | only,       ProgramOnly::internal, false, BulkEraseStart::on_begin, false,     8 * ms,    5 * ms,  15 * ms, EntryOrder::either,    0x0013, {0x10, 0x11}, 0x0020, {0x0000, 0x3F11}},
    {PicFamily::f627a, a_parts,          ProgramOnly::none,     false, BulkEraseStart::at_once,  true,      0,         6 * ms,  0,       EntryOrder::either,    0x0013, {0x10, 0x11}, 0x0020, {0x0000, 0x3F11}},
    {PicFamily::f629,  a_parts | only | end,
                                         ProgramOnly::external, false, BulkEraseStart::at_once,  true,      2 * ms,    6 * ms,  0,       EntryOrder::either,    0x0007, {0x04, 0x05}, 0x0020, {0x0000, 0x3F11}},
}};
// clang-format on

}  // namespace pic_family_rows

inline constexpr const std::array<PicFamilyInfo, 5>& pic_families = pic_family_rows::rows;

constexpr const PicFamilyInfo& pic_family_info(PicFamily f) { return pic_families[static_cast<std::size_t>(f)]; }

constexpr bool knows_command(const PicFamilyInfo& f, std::uint16_t code)
{
    return code < 64 && ((f.commands >> code) & 1);
}

}  // namespace sim
