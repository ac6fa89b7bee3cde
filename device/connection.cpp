#include "device/connection.h"

#include "host/fail.h"

std::int16_t cobrin_verbose = 0;

// The connection itself comes with the device core; until then every path that
// needs the programmer says so instead of pretending to work.
void power_and_reset()
{
    host::fail(1, "talking to the programmer is not available in this build yet");
}

void progSetup()
{
    host::fail(1, "opening the programmer connection is not available in this build yet");
}

void progShutdown()
{
    host::fail(1, "closing the programmer connection is not available in this build yet");
}
