#include "lorrix/protection_note.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "device/pic_driver.h"
#include "host/fail.h"

namespace {

// The 16C84's CP bit, and the lowest of the 16F84's: 0 in every protected word.
constexpr std::uint16_t code_protect_bit = 0x10;

}  // namespace

void note_code_protection(Programmer& prog)
{
    std::uint16_t fuses = read_fuses(prog);
    if (prog.failed() || (fuses & code_protect_bit))
        return;
    char word[8];
    std::snprintf(word, sizeof word, "0x%04x", fuses);
    host::note(std::string("the chip is code-protected (configuration word ") + word +
               "): its program memory and data EEPROM read as zeros, not as stored (a 16C84 may scramble program "
               "memory instead); cobrin -z erases the whole chip and lifts the protection");
}
