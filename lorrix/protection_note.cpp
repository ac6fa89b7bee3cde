/*
 * Reads the configuration word and, if its protection bits hide memory, issues one note saying
 * which areas do not read as stored.
 */
#include "lorrix/protection_note.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "device/config_layout.h"
#include "device/pic_driver.h"
#include "host/fail.h"

namespace {

// Needs at least one flag true: the last return takes data protection for granted.
std::string hidden_areas(bool program, bool data)
{
    if (program && data)
        return "its program memory (where the CP bits protect it) and data EEPROM read as zeros, not as stored";
    if (program)
        return "its program memory reads as zeros where the CP bits protect it, not as stored; the data EEPROM reads "
               "as stored";
    return "its data EEPROM reads as zeros, not as stored; the program memory reads as stored";
}

}  // namespace

void note_code_protection(Programmer& prog)
{
    const std::uint16_t fuses = read_fuses(prog);
    // The failure stays in prog for the caller to report; the word just read is not judged.
    if (prog.failed())
        return;
    const PicFacts& f = prog.chip_p->pic;
    // One CP bit at 0 is enough for program protection. Data protection needs every CPD bit at 0,
    // and a part with no such bits has mask 0, which would otherwise always pass the == 0 test.
    const bool program = (fuses & f.cp_bits) != f.cp_bits;
    const bool data = f.cpd_bits != 0 && (fuses & f.cpd_bits) == 0;
    if (!program && !data)
        return;
    char word[8];
    std::snprintf(word, sizeof word, "0x%04x", fuses);
    const std::string lead = std::string("the chip is code-protected (configuration word ") + word + "): ";
    const std::string clear = "; cobrin -z erases the whole chip and lifts the protection";
    if (config_layout(*prog.chip_p) != ConfigLayout::own)
        host::note(lead +
                   "its program memory and data EEPROM read as zeros, not as stored (a 16C84 may scramble program "
                   "memory instead)" +
                   clear);
    else
        host::note(lead + hidden_areas(program, data) + clear);
}
