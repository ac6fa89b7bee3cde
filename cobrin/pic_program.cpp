/*
 * Holds the programming counters and flags, and resets the chip, connecting first when progUp is
 * clear.
 */
#include "cobrin/pic_program.h"

#include "device/connection.h"

int read_w = 0;
int prog_w = 0;
int errors = 0;
int verify = 0;
std::int32_t picPC = 0;
std::uint8_t progUp = 0;
std::uint8_t fuses_done = 0;

void programInit()
{
    if (!progUp) {
        progSetup();
        progUp = 1;
    }
    power_and_reset();
    picPC = 0;
}
