#include "lorrix/protection_note.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "device/connection.h"
#include "device/pic_commands.h"
#include "device/pic_frames.h"
#include "host/fail.h"

namespace {

constexpr int steps_to_fuses = 7;  // 0x2000 to the configuration word at 0x2007
// The 16C84's CP bit, and the lowest of the 16F84's: 0 in every protected word.
constexpr std::uint16_t code_protect_bit = 0x10;

std::uint16_t read_fuses()
{
    power_and_reset();
    genericWrite(pic_cmd::load_configuration, 0x3FFF);
    for (int i = 0; i < steps_to_fuses; ++i)
        incrementAddress();
    return genericRead(pic_cmd::read_program);
}

}  // namespace

void note_code_protection()
{
    std::uint16_t fuses = read_fuses();
    if (fuses & code_protect_bit)
        return;
    char word[8];
    std::snprintf(word, sizeof word, "0x%04x", fuses);
    host::note(std::string("the chip is code-protected (configuration word ") + word +
               "): its program memory and data EEPROM read as zeros, not as stored (a 16C84 may scramble program "
               "memory instead); cobrin -z erases the whole chip and lifts the protection");
}
