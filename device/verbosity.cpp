/*
 * Tests the verbosity after raising it, so going from 1 to 2 already raises both traces.
 */
#include "device/verbosity.h"

void more_verbose(Programmer& p)
{
    p.verbose() += 1;
    if (p.verbose() > 1) {
        p.device_verbose += 1;
        p.i2c_debug += 1;
    }
}
