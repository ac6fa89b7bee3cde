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

enum class PicFamily { x84, x84a, f627, f627a, f629, f87xa, f87, f818, f88x, f877 };

// What Begin Programming (0x08) does to a cell.
enum class BeginCycle {
    erase_write,   // erases the cell, then writes it; the chip times it
    program_only,  // program memory and the words from 0x2000 only take 1s to 0s (data bytes as
                   // erase_write); the chip times it
    erase,         // erases the cell (program memory: its row; 0x2000 up: the ID words) until End
                   // Programming; the write is 0x18's
};

// Bulk erase of program memory (0x09) with the counter in program memory.
enum class ProgramErase {
    program,      // program memory alone
    with_config,  // and the configuration words
};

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
    BeginCycle begin;
    ProgramOnly program_only;
    std::uint16_t end_code;  // End Programming of the externally timed cycles (0x0A or 0x17); 0: none
    // 0x18 runs a selected bulk erase as 0x08 does (only with on_begin erases).
    bool program_only_runs_erase;
    BulkEraseStart bulk_erase;
    // 0x09 with the PC in the configuration space clears the configuration word
    // too, and does so on a code-protected part: the family's way out of protection.
    bool config_erase_unprotects;
    // 0x18's cycle; 0: half the cell's cycle. External: the least time before 0x0A.
    BoardTime program_only_ns;
    BoardTime erase_ns;       // 0x09, 0x0B (run by an erase-only 0x08: the least time before End Programming)
    BoardTime disable_ns;     // the 0x01, 0x07, 0x08 code-protection disable; 0: the family has none
    BoardTime chip_erase_ns;  // Chip Erase 0x1F; 0: none
    ProgramErase program_erase;
    EntryOrder entry;
    // Vdd-first entry fails when the stored FOSC bits (under fosc_mask) are one of
    // `intosc` and the MCLRE bit is 0: the chip runs its program first.
    std::uint16_t fosc_mask;
    std::array<std::uint16_t, 2> intosc;
    std::uint16_t mclre_bit;
    std::array<std::uint16_t, 2> reserved;  // what 0x2004 and 0x2005 read
    std::uint16_t revision_mask;            // the device ID's revision bits
    std::size_t words_from_2000;            // image words from 0x2000: 8 (to the configuration word) or 10
    std::uint16_t config2_mask;             // CONFIG2 at 0x2008: the bits it has (the others read 0); 0: none
    bool calibration_word;                  // a factory word at 0x2009, read-only to programming
    // The erase sequence with a Load Data for Data Memory before it erases the data EEPROM
    // (and only that), wherever the counter is.
    bool data_disable;
};

namespace pic_family_rows {

constexpr BoardTime ms = 1'000'000;
constexpr std::uint64_t x84 = command_set({0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0B});
constexpr std::uint64_t a_parts = command_set({0x00, 0x02, 0x03, 0x04, 0x05, 0x06, 0x08, 0x09, 0x0B});
constexpr std::uint64_t only = command_set({0x18});
constexpr std::uint64_t end = command_set({0x0A});
constexpr std::uint64_t end17 = command_set({0x17});
constexpr std::uint64_t chip = command_set({0x1F});
constexpr std::uint64_t row = command_set({0x11});
// The 16F870-877 know no bulk erases: the erase sequence is their only erase.
constexpr std::uint64_t x84_no_bulk = command_set({0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08});

// clang-format off
inline constexpr std::array<PicFamilyInfo, 10> rows{{
    // family          commands          0x08                      0x18                   end   0x18 erases  bulk erase          cfg erase  0x18 time    erase    disable  0x1F     0x09 in program memory      entry                  fosc    intosc        mclre   0x2004, 0x2005    rev   words  CONFIG2 cal    data disable
    {PicFamily::x84,   x84,              BeginCycle::erase_write,  ProgramOnly::none,     0,    false, BulkEraseStart::on_begin, false,     0,           10 * ms, 10 * ms, 0,       ProgramErase::program,      EntryOrder::vdd_first, 0,      {0, 0},       0,      {0x3FFF, 0x3FFF}, 0x1F, 8,     0,      false, false},
    {PicFamily::x84a,  x84 | only,       BeginCycle::erase_write,  ProgramOnly::internal, 0,    true,  BulkEraseStart::on_begin, false,     0,           10 * ms, 10 * ms, 0,       ProgramErase::program,      EntryOrder::vdd_first, 0,      {0, 0},       0,      {0x3FFF, 0x3FFF}, 0x1F, 8,     0,      false, false},
    {PicFamily::f627,  x84 | only,       BeginCycle::erase_write,  ProgramOnly::internal, 0,    false, BulkEraseStart::on_begin, false,     8 * ms,      5 * ms,  15 * ms, 0,       ProgramErase::program,      EntryOrder::either,    0x0013, {0x10, 0x11}, 0x0020, {0x0000, 0x3F11}, 0x1F, 8,     0,      false, false},
    {PicFamily::f627a, a_parts,          BeginCycle::erase_write,  ProgramOnly::none,     0,    false, BulkEraseStart::at_once,  true,      0,           6 * ms,  0,       0,       ProgramErase::program,      EntryOrder::either,    0x0013, {0x10, 0x11}, 0x0020, {0x0000, 0x3F11}, 0x1F, 8,     0,      false, false},
    {PicFamily::f629,  a_parts | only | end,
                                         BeginCycle::erase_write,  ProgramOnly::external, 0x0A, false, BulkEraseStart::at_once,  true,      2 * ms,      6 * ms,  0,       0,       ProgramErase::program,      EntryOrder::either,    0x0007, {0x04, 0x05}, 0x0020, {0x0000, 0x3F11}, 0x1F, 8,     0,      false, false},
    {PicFamily::f87xa, a_parts | only | end17 | chip,
                                         BeginCycle::erase_write,  ProgramOnly::external, 0x17, false, BulkEraseStart::on_begin, false,     1 * ms,      10 * ms, 0,       10 * ms, ProgramErase::with_config,  EntryOrder::vdd_first, 0,      {0, 0},       0,      {0x0000, 0x3F11}, 0x0F, 10,    0,      false, false},
    {PicFamily::f87,   a_parts | only | end17 | chip,
                                         BeginCycle::erase,        ProgramOnly::external, 0x17, false, BulkEraseStart::on_begin, false,     1 * ms,      10 * ms, 0,       10 * ms, ProgramErase::program,      EntryOrder::vdd_first, 0,      {0, 0},       0,      {0x0000, 0x3F11}, 0x0F, 10,    0x0003, false, false},
    {PicFamily::f818,  a_parts | only | end17 | chip,
                                         BeginCycle::erase,        ProgramOnly::external, 0x17, false, BulkEraseStart::on_begin, false,     1 * ms,      2 * ms,  0,       8 * ms,  ProgramErase::program,      EntryOrder::vdd_first, 0,      {0, 0},       0,      {0x0000, 0x3F11}, 0x0F, 10,    0,      false, false},
    {PicFamily::f88x,  a_parts | only | end | row,
                                         BeginCycle::program_only, ProgramOnly::external, 0x0A, false, BulkEraseStart::at_once,  true,      2'500'000,   6 * ms,  0,       0,       ProgramErase::program,      EntryOrder::either,    0x0007, {0x04, 0x05}, 0x0020, {0x0000, 0x3F11}, 0x1F, 10,    0x0700, true,  false},
    {PicFamily::f877,  x84_no_bulk | only,       BeginCycle::erase_write,  ProgramOnly::internal, 0,    false, BulkEraseStart::on_begin, false,     4 * ms,      0,       8 * ms,  0,       ProgramErase::program,      EntryOrder::vdd_first, 0,      {0, 0},       0,      {0x0000, 0x3F11}, 0x1F, 10,    0,      false, true},
}};
// clang-format on

}  // namespace pic_family_rows

inline constexpr const std::array<PicFamilyInfo, 10>& pic_families = pic_family_rows::rows;

constexpr const PicFamilyInfo& pic_family_info(PicFamily f) { return pic_families[static_cast<std::size_t>(f)]; }

constexpr bool knows_command(const PicFamilyInfo& f, std::uint16_t code)
{
    return code < 64 && ((f.commands >> code) & 1);
}

}  // namespace sim
