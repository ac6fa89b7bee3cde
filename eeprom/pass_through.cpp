#include "eeprom/pass_through.h"

#include "host/fail.h"

// The link itself comes with tavrel; nothing sets EEWrThru before it.
void programEEWrThru(int, int, const std::uint8_t*)
{
    host::fail(1, "the pass-through link is not available in this build yet");
}

void ReadThru(std::uint16_t, std::uint8_t*, int)
{
    host::fail(1, "the pass-through link is not available in this build yet");
}
