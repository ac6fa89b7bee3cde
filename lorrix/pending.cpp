// The serial EEPROM dump comes with the 24Cxx work; until then it says so.
#include "eeprom/eeprom24.h"
#include "host/fail.h"

void dumphexEEData(std::uint16_t, std::uint16_t, int)
{
    host::fail(1, "dumping a serial EEPROM is not available in this build yet");
}
