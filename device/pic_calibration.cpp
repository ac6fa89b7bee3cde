/*
 * Reads the chip's OSCCAL word and bandgap bits once, keeps them in p.pic, and uses them to
 * override a file's values or to put the chip's own back. The remember functions must run before
 * an erase or write: the first reading is the one kept, and a later one would find the cleared
 * values. With file_calibration set, with_kept_bandgap passes the asked word through untouched.
 */
#include "device/pic_calibration.h"

#include <cstdio>

#include "device/pic_commands.h"
#include "device/pic_driver.h"
#include "device/pic_frames.h"

namespace {

const PicFacts& facts(const Programmer& p) { return p.chip_p->pic; }

bool has_calibration(const Programmer& p) { return facts(p).osccal_address != 0; }

// The factory writes a RETLW with the trim in its low byte.
bool is_retlw(std::uint16_t word) { return (word & 0x3F00) == 0x3400; }

std::uint16_t read_at(Programmer& p, std::uint16_t address)
{
    jumpTo(p, address);
    return genericRead(p, pic_cmd::read_program);
}

// Moves bits 13:12 down for printing: with a mask of 0x3000, 0x1FFF gives 1, shown as 01.
unsigned bandgap_value(const Programmer& p, std::uint16_t word) { return (word & facts(p).bandgap_bits) >> 12; }

}  // namespace

void remember_osccal(Programmer& p)
{
    if (!has_calibration(p) || p.pic.osccal_read || p.failed())
        return;
    const std::uint16_t osccal = read_at(p, facts(p).osccal_address);
    // A word read over a failed wire is not stored, so it cannot later be written back as the
    // chip's own.
    if (!p.failed())
        take_osccal(p, osccal);
}

void take_osccal(Programmer& p, std::uint16_t osccal)
{
    if (!has_calibration(p) || p.pic.osccal_read)
        return;
    // Set even when the word is no RETLW, so it is not read again; restore_osccal and
    // skip_osccal_word test the value themselves.
    p.pic.osccal_read = true;
    p.pic.osccal = osccal;
    if (p.verbose())
        std::fprintf(stderr, "calibration: OSCCAL 0x%04X at 0x%04X\n", osccal, facts(p).osccal_address);
    if (!is_retlw(osccal))
        std::fprintf(stderr,
                     "the chip's OSCCAL word at 0x%04X reads 0x%04X, not the RETLW its factory wrote (lost before, or "
                     "unreadable on a protected chip): it cannot be kept; cobrin -O writes a file's\n",
                     facts(p).osccal_address, osccal);
}

void remember_bandgap(Programmer& p)
{
    if (facts(p).bandgap_bits == 0 || p.pic.bandgap_read || p.failed())
        return;
    const std::uint16_t config = read_at(p, facts(p).config_address);
    if (p.failed())
        return;
    p.pic.bandgap_read = true;
    p.pic.bandgap = config & facts(p).bandgap_bits;
    if (p.verbose())
        std::fprintf(stderr, "calibration: bandgap bits %u%u\n", bandgap_value(p, config) >> 1,
                     bandgap_value(p, config) & 1);
}

void remember_calibration(Programmer& p)
{
    // The counter runs up to the OSCCAL word, then Load Configuration takes it
    // to the configuration space: one power-up for both.
    remember_osccal(p);
    remember_bandgap(p);
}

std::uint16_t with_kept_bandgap(Programmer& p, std::uint16_t asked)
{
    const std::uint16_t bits = facts(p).bandgap_bits;
    if (bits == 0 || p.pic.file_calibration)
        return asked;
    remember_bandgap(p);
    // The kept bits are stored in place, unshifted. With a mask of 0x3000 and a kept 0x1000, an
    // asked 0x31C4 becomes 0x11C4.
    const auto kept = static_cast<std::uint16_t>((asked & ~bits) | p.pic.bandgap);
    if (kept != asked)
        std::fprintf(stderr,
                     "keeping the chip's bandgap bits 13:12 (%u%u): configuration word 0x%04X written as 0x%04X "
                     "(-O writes the file's)\n",
                     bandgap_value(p, kept) >> 1, bandgap_value(p, kept) & 1, asked, kept);
    return kept;
}

void skip_osccal_word(Programmer& p, std::uint16_t file_word)
{
    remember_osccal(p);
    // Nothing is said when the chip's word is no RETLW, as there is then no calibration to keep.
    if (is_retlw(p.pic.osccal) && file_word != p.pic.osccal)
        std::fprintf(stderr,
                     "keeping the chip's OSCCAL word 0x%04X at 0x%04X: the file's 0x%04X is not written (-O writes "
                     "it)\n",
                     p.pic.osccal, facts(p).osccal_address, file_word);
}

int restore_osccal(Programmer& p)
{
    if (!has_calibration(p) || !p.pic.osccal_read || !is_retlw(p.pic.osccal))
        return 0;
    // programProg would leave this address out, and calls this function itself, so the word goes
    // through program_words_as_given.
    return program_words_as_given(p, facts(p).osccal_address, 1, &p.pic.osccal);
}

std::uint16_t erased_config(const Programmer& p)
{
    const auto erased = static_cast<std::uint16_t>(0x3FFF & ~facts(p).bandgap_bits);
    // With a mask of 0x3000 and a kept 0x1000 the result is 0x1FFF. If the bits were never read
    // they count as ones, giving 0x3FFF.
    return static_cast<std::uint16_t>(erased | (p.pic.bandgap_read ? p.pic.bandgap : facts(p).bandgap_bits));
}
