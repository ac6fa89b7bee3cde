// What a whole image costs a part at least, in board time: the sum of the chip's
// own cycles (the simulated part's, from the data sheets), and the same sum with
// the waits of the host's row, which is the best the host can do.
#pragma once

#include <algorithm>
#include <string>

#include "device/chip_table.h"
#include "sim/pic_families.h"
#include "sim/pic_variants.h"

namespace bench_floors {

// The cycles a whole image needs at least: every block of program words (a
// word each without latches, but a kept OSCCAL word), the four ID words and
// the configuration word, every data byte. A part written by Begin Programming
// Only counts that cycle.
inline double floor_s(const sim::PicVariantInfo& v)
{
    const sim::PicFamilyInfo& f = sim::pic_family_info(v.family);
    const double word_ns = static_cast<double>(f.program_only_ns != 0 && f.end_code == 0x17 ? f.program_only_ns
                                                                                              : v.cycle_ns);
    const double blocks = static_cast<double>(v.program_words / v.latches) - (v.osccal_address != 0 ? 1 : 0);
    return ((blocks + 5) * word_ns + static_cast<double>(v.data_bytes * v.data_cycle_ns)) / 1e9;
}

// The least a cycle of `cycle_ns` takes on the part: Begin Programming Only,
// where the family has it, writes an erased cell in less.
inline double fastest_ns(const sim::PicFamilyInfo& f, sim::BoardTime cycle_ns)
{
    if (f.program_only == sim::ProgramOnly::none)
        return static_cast<double>(cycle_ns);
    const sim::BoardTime only = f.program_only_ns != 0 ? f.program_only_ns : cycle_ns / 2;
    return static_cast<double>(std::min(only, cycle_ns));
}

// The least that clears the whole chip, unprotected: Chip Erase, or the bulk
// erases of program and data memory, or the disable sequence (twice where the
// data EEPROM takes one of its own).
inline double erase_floor_ns(const sim::PicFamilyInfo& f)
{
    if (f.chip_erase_ns != 0)
        return static_cast<double>(f.chip_erase_ns);
    if (sim::knows_command(f, 0x09))
        return 2.0 * static_cast<double>(f.erase_ns);
    return static_cast<double>(f.disable_ns) * (f.data_disable ? 2 : 1);
}

// What cobrin -e needs at least: the erase, then every block of program words,
// the four ID words and the configuration word, every data byte, each with the
// fastest cycle that writes an erased cell.
inline double erase_first_floor_s(const sim::PicVariantInfo& v)
{
    const sim::PicFamilyInfo& f = sim::pic_family_info(v.family);
    const double blocks = static_cast<double>(v.program_words / v.latches);
    return (erase_floor_ns(f) + (blocks + 5) * fastest_ns(f, v.cycle_ns) +
            static_cast<double>(v.data_bytes) * fastest_ns(f, v.data_cycle_ns)) /
           1e9;
}

// The same sum with the waits of the host's row, which add a margin to the data
// sheet's figures and never go under a peer's: what -e can reach at best.
inline double erase_first_row_floor_s(const std::string& chip)
{
    const chip_info& row = chips[chip_row_named(chip).value()];
    const PicFacts& f = row.pic;
    const double erases = f.erase == PicErase::protect_off_then_bulk ? 3
                          : f.erase == PicErase::bulk_self_timed || f.erase == PicErase::protect_off_program_and_data
                              ? 2
                              : 1;
    const double blocks = static_cast<double>(row.prog_size / f.latches);
    return (erases * f.erase_wait_us + blocks * f.erased_word_wait_us + 5.0 * f.program_wait_us +
            static_cast<double>(row.eeprom_size) * f.erased_data_wait_us) /
           1e6;
}

// The same for a run that reads each cell first and programs it with the row's
// own cycle: every program word (or block), the IDs and configuration word,
// every data byte.
inline double row_floor_s(const std::string& chip)
{
    const chip_info& row = chips[chip_row_named(chip).value()];
    const PicFacts& f = row.pic;
    const double blocks = static_cast<double>(row.prog_size / f.latches);
    return ((blocks + 5.0) * f.program_wait_us + static_cast<double>(row.eeprom_size) * f.data_wait_us) / 1e6;
}

}  // namespace bench_floors
